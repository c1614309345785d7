// The Windows build's standard streams: WriteFile on the standard handles, which reports every failure
// (the C runtime may not report that of its last flush, and under wine it writes a character device
// such as /dev/null at some 3 ms a line, where WriteFile takes a microsecond), and WriteConsoleW on a
// console.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/system_text/standard_streams.h"
#include "tools/system_text/wide_text.h"

namespace tools {
namespace standard_streams {
namespace {

HANDLE Handle(Stream stream) { return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// In the C library's words where the native build has the same failure, so that a sentence reads the
// same in both.
OutputFailure Failure(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return {true, std::strerror(EPIPE)};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {false, std::strerror(ENOSPC)};
    case ERROR_INVALID_HANDLE:
      return {false, std::strerror(EBADF)};
    case ERROR_ACCESS_DENIED:
      return {false, std::strerror(EACCES)};
    default:
      return {false, "Windows error " + std::to_string(error)};
  }
}

}  // namespace

Kind KindOf(Stream stream) {
  struct Known {
    bool asked = false;
    HANDLE handle = nullptr;
    Kind kind;
  };
  static Known known[2];
  Known& of = known[stream == Stream::Output ? 0 : 1];
  const HANDLE handle = Handle(stream);
  if (of.asked && of.handle == handle) return of.kind;
  DWORD mode = 0;
  const bool console = Usable(handle) && GetConsoleMode(handle, &mode) != FALSE;
  of = {true, handle, {console, !console}};
  return of.kind;
}

void AppendBytes(std::string& bytes, const std::string& text) {
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
}

std::optional<OutputFailure> WriteBytes(Stream stream, const std::string& bytes) {
  const HANDLE handle = Handle(stream);
  if (!Usable(handle)) return Failure(ERROR_INVALID_HANDLE);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (WriteFile(handle, bytes.data() + done, asked, &written, nullptr) == FALSE) return Failure(GetLastError());
    if (written == 0) return Failure(ERROR_DISK_FULL);
    done += written;
  }
  return std::nullopt;
}

// A console's own wide text, so that its code page (the OEM one, 437 or 850, in cmd.exe) does not
// turn UTF-8 bytes into other letters.
std::optional<OutputFailure> WriteConsoleText(Stream stream, const std::string& text) {
  std::wstring wide;
  for (const wchar_t c : Widen(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    if (WriteConsoleW(Handle(stream), wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) ==
        FALSE) {
      return Failure(GetLastError());
    }
    if (written == 0) return Failure(ERROR_NO_DATA);
    done += written;
  }
  return std::nullopt;
}

std::optional<OutputFailure> Prepare() { return std::nullopt; }

}  // namespace standard_streams
}  // namespace tools
