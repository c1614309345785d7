// Reading and writing the tools' files, the same in both builds over file_system.h: a folder is
// named as one before the C library could give another reason in each build, and the reasons are
// the C library's words (strerror), which both builds share.
#include "tools/files/files.h"

#include <cerrno>
#include <cstring>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/files/file_system.h"

namespace tools {
namespace {

[[noreturn]] void CannotWrite(const std::string& path, const char* what, const std::string& why) {
  throw ToolError(kExitBadInput, std::string("cannot write ") + what + " to " + path + ": " + why);
}

// A file that will not close, or a write cut short.
bool Finish(std::FILE* file, bool written) {
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

void CheckOutputFile(const std::string& path, const char* what) {
  if (file_system::IsFolder(path)) CannotWrite(path, what, "it is a folder");
  const bool existed = file_system::Exists(path);
  std::FILE* file = file_system::Open(path, "ab");
  if (file == nullptr) CannotWrite(path, what, std::strerror(errno));
  std::fclose(file);
  if (!existed) file_system::Remove(path);
}

void WriteOutputFile(const std::string& path, const std::string& text, const char* what) {
  if (file_system::IsFolder(path)) CannotWrite(path, what, "it is a folder");
  std::FILE* file = file_system::Open(path, "wb");
  if (file == nullptr) CannotWrite(path, what, std::strerror(errno));
  if (!Finish(file, std::fwrite(text.data(), 1, text.size(), file) == text.size())) {
    CannotWrite(path, what, "the disk did not take all of it");
  }
}

bool RemoveFileIfThere(const std::string& path) {
  return !file_system::Exists(path) || file_system::IsFolder(path) || file_system::Remove(path);
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto first = file_system::Identity(a);
  const auto second = file_system::Identity(b);
  if (first && second) return *first == *second;
  return file_system::Canonical(a) == file_system::Canonical(b);
}

}  // namespace tools
