// Reading and writing the tools' files, the same in both builds over file_system.h: a folder is
// named as one before the C library could give another reason in each build, and the reasons are
// the C library's words (strerror), which both builds share.
#include "tools/files/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/files/file_system.h"
#include "tools/files/interruption.h"
#include "tools/files/output_file.h"

namespace tools {
namespace {

// The piece after which a test may hold a write (HoldForTest).
constexpr std::size_t kPieceBytes = 64 * 1024;

[[noreturn]] void CannotWrite(const std::string& path, const char* what, const std::string& why) {
  throw ToolError(kExitBadInput, std::string("cannot write ") + what + " to " + path + ": " + why);
}

// The tests' way to stop a write midway whatever the machine's speed: with BDAEXT_TEST_WRITE_HOLD
// naming a file, a write holds after its first piece, its temporary file there, until that file
// exists or the run is interrupted (or a minute has gone). True when it was interrupted.
bool HoldForTest() {
  const char* go = std::getenv("BDAEXT_TEST_WRITE_HOLD");
  if (go == nullptr || *go == '\0') return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!file_system::Exists(go) && !Interrupted() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Interrupted();
}

}  // namespace

void CheckOutputFile(const std::string& path, const char* what) {
  const int error = CheckOutputPath(path);
  if (error == EINTR && Interrupted()) throw ToolError(kExitInterrupted, "interrupted: nothing was written");
  if (error == EISDIR) CannotWrite(path, what, "it is a folder");
  if (error != 0) CannotWrite(path, what, file_system::Reason(error));
}

void WriteOutputFile(const std::string& path, const std::string& text, const char* what) {
  OutputFile file(path);
  int error = file.Open();
  // The first piece, then the rest: a test holds the write between them (HoldForTest).
  const std::size_t first = std::min(text.size(), kPieceBytes);
  if (error == 0) error = file.Write(text.data(), first);
  if (error == 0 && HoldForTest()) error = EINTR;
  if (error == 0) error = file.Write(text.data() + first, text.size() - first);
  if (error == 0) error = file.Commit();
  if (error == EINTR && Interrupted()) {
    throw ToolError(kExitInterrupted,
                    std::string("interrupted: ") + what + " was not written to " + path + KeptNote(path));
  }
  if (error == EISDIR) CannotWrite(path, what, "it is a folder");
  if (error != 0) CannotWrite(path, what, file_system::Reason(error));
}

std::string KeptNote(const std::string& path) {
  return HoldsFile(path) ? " (the file already at " + path + " is kept)" : "";
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto first = file_system::Identity(a);
  const auto second = file_system::Identity(b);
  if (first && second) return *first == *second;
  return file_system::Canonical(a) == file_system::Canonical(b);
}

}  // namespace tools
