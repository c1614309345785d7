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

constexpr std::size_t kPieceBytes = 64 * 1024;

[[noreturn]] void CannotRead(const std::string& path, const std::string& why) {
  throw ToolError(kExitBadInput, path + ": cannot be read: " + why);
}

[[noreturn]] void CannotWrite(const std::string& path, const char* what, const std::string& why) {
  throw ToolError(kExitBadInput, std::string("cannot write ") + what + " to " + path + ": " + why);
}

// UTF-16 by its byte-order mark, or, without one, by the zero bytes beside the first characters of
// a text that is ASCII there (JSON begins with a brace, a space or a quote).
bool IsUtf16(const std::string& text) {
  if (text.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = static_cast<unsigned char>(text[1]);
  if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return true;
  return (b0 == 0) != (b1 == 0);
}

// A file that will not close, or a write cut short.
bool Finish(std::FILE* file, bool written) {
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
  if (file_system::IsFolder(path)) CannotRead(path, std::strerror(EISDIR));
  std::FILE* file = file_system::Open(path, "rb");
  if (file == nullptr) CannotRead(path, std::strerror(errno));
  std::string text;
  char piece[kPieceBytes];
  while (text.size() <= kLargestInputBytes) {
    const std::size_t read = std::fread(piece, 1, sizeof(piece), file);
    text.append(piece, read);
    if (read < sizeof(piece)) break;
  }
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  std::fclose(file);
  if (failed) CannotRead(path, std::strerror(reason));
  if (text.size() > kLargestInputBytes) {
    throw ToolError(kExitBadInput, path + ": the file is larger than " + std::to_string(kLargestInputBytes >> 20) +
                                       " MiB, more than any scenario or recording holds");
  }
  if (IsUtf16(text)) {
    throw ToolError(kExitBadInput, path + ": the file is UTF-16 text (Notepad's \"Unicode\"): save it as UTF-8");
  }
  // A UTF-8 byte-order mark stays: the JSON parser reads past it.
  return text;
}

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
