// The Windows build's files: every path through the wide-character functions, so that a folder named
// in any script can be read and written whatever the system's ANSI code page.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "tools/files/file_system.h"
#include "tools/files/full_path.h"
#include "tools/system_text/wide_text.h"

namespace tools {
namespace file_system {
namespace {

// The whole path, or none when the system cannot make it.
std::optional<std::wstring> WholeWide(const std::wstring& wide) {
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return std::nullopt;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return std::nullopt;
  full.resize(written);
  return full;
}

}  // namespace

std::FILE* Open(const std::string& path, const char* mode) { return _wfopen(Widen(path).c_str(), Widen(mode).c_str()); }

bool Exists(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> Identity(const std::string& path) {
  // A folder opens only with backup semantics; no access is asked, so a file in use opens too.
  const HANDLE file = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(file, &information) != FALSE;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return std::make_pair(static_cast<std::uint64_t>(information.dwVolumeSerialNumber),
                        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow);
}

std::string Canonical(const std::string& path) {
  std::optional<std::wstring> whole = WholeWide(Widen(path));
  if (!whole) return path;
  std::wstring& full = *whole;
  // Windows' file names compare without case, and '/' is '\'.
  std::replace(full.begin(), full.end(), L'/', L'\\');
  CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  return Narrow(full);
}

std::string Reason(int error) {
  return error < 0 ? "Windows error " + std::to_string(-error) : std::string(std::strerror(error));
}

}  // namespace file_system

std::string FullPath(const std::string& path) {
  const std::optional<std::wstring> whole = file_system::WholeWide(Widen(path));
  return whole ? Narrow(*whole) : path;
}

}  // namespace tools
