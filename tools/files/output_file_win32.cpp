// The Windows build's output files (output_file.h) and interrupts (interruption.h), through the
// Win32 calls alone: the C runtime's close may not report that its last flush failed (a full disk
// under wine left a file cut at 4 KiB and said nothing), where WriteFile, FlushFileBuffers and
// CloseHandle each say so. The console's control events (Ctrl-C, Ctrl-Break, the window closed,
// and under wine a SIGINT or SIGTERM) come on a thread the system starts for them; one lock, held
// by a write for each piece it writes and while it makes or renames its temporary file, lets that
// thread close and remove the file only between two of them.
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/process_end.h"
#include "tools/files/interruption.h"
#include "tools/files/output_file.h"
#include "tools/files/temporary_name.h"
#include "tools/system_text/terminal_text.h"
#include "tools/system_text/wide_text.h"

namespace tools {
namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
// Under g_lock: the temporary file a write has made and not yet renamed or removed, its handle while
// it is open, and the sentence.
std::wstring g_pending;
HANDLE g_pendingFile = INVALID_HANDLE_VALUE;
std::string g_sentence = "interrupted";
std::atomic<bool> g_interrupted{false};

class Locked {
 public:
  Locked() { AcquireSRWLockExclusive(&g_lock); }
  ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

constexpr const char* kSeparators = "\\/";
// A piece written under the lock: an interrupt waits for one at most.
constexpr DWORD kPieceBytes = 1u << 20;
// The longest path Windows' wide calls take.
constexpr DWORD kLongestPath = 32768;

enum class Kind { Absent, Regular, Folder, Stream };
struct Target {
  Kind kind = Kind::Absent;
  std::wstring path;  // the file that gets the bytes: where the name's links lead
};

// The C library's number for a Windows error, so that both builds say the same words; one without
// an equal as its negative (file_system::Reason names it by its number).
int FromWindowsError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return EINVAL;
    default:
      return -static_cast<int>(error);
  }
}

int Failed() { return FromWindowsError(GetLastError()); }

// What `path` names once its links are followed. 0 or an error.
int Resolve(const std::string& path, Target& target) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    target = {Kind::Folder, wide};
    return 0;
  }
  // Opened for no access at all: a file in use opens too, a device is not disturbed.
  const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // There, but not a file to open without access: a console (CON).
      target = {Kind::Stream, wide};
      return 0;
    }
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return FromWindowsError(error);
    target = {Kind::Absent, wide};
    return 0;
  }
  target = {GetFileType(file) == FILE_TYPE_DISK ? Kind::Regular : Kind::Stream, wide};
  if (target.kind == Kind::Regular) {
    // The file a link leads to (wine shows a Unix link so too).
    std::wstring final(kLongestPath, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, final.data(), kLongestPath, FILE_NAME_NORMALIZED);
    if (length > 0 && length < kLongestPath) target.path.assign(final, 0, length);
  }
  CloseHandle(file);
  return 0;
}

// A new temporary file beside `path`, named in g_pending while it exists. 0 or an error.
int MakeTemporary(const std::wstring& path, HANDLE& file, std::wstring& made) {
  for (;;) {
    const std::wstring name = Widen(TemporaryBeside(Narrow(path), kSeparators));
    const Locked locked;
    if (g_interrupted) return EINTR;
    file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      g_pending = made = name;
      g_pendingFile = file;
      return 0;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return Failed();
  }
}

BOOL WINAPI EndAtOnce(DWORD /*event*/) {
  // Held to the end: no write goes on from here.
  AcquireSRWLockExclusive(&g_lock);
  g_interrupted = true;
  if (g_pendingFile != INVALID_HANDLE_VALUE) CloseHandle(g_pendingFile);
  if (!g_pending.empty()) DeleteFileW(g_pending.c_str());
  WriteLine(stderr, g_sentence);
  // At once: the plug-in's threads are wherever the run left them, and nothing may wait for them.
  EndProcess(kExitInterrupted, Leaving::AtOnce);
}

}  // namespace

struct OutputFile::Parts {
  std::string path;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temporary;  // empty for a file written into
  Target target;
};

OutputFile::OutputFile(std::string path) : parts_(std::make_unique<Parts>()) { parts_->path = std::move(path); }

OutputFile::~OutputFile() {
  Parts& parts = *parts_;
  const Locked locked;
  if (parts.file != INVALID_HANDLE_VALUE) CloseHandle(parts.file);
  if (parts.temporary.empty()) return;
  DeleteFileW(parts.temporary.c_str());
  g_pending.clear();
  g_pendingFile = INVALID_HANDLE_VALUE;
}

int OutputFile::Open() {
  Parts& parts = *parts_;
  if (const int error = Resolve(parts.path, parts.target)) return error;
  switch (parts.target.kind) {
    case Kind::Folder:
      return EISDIR;
    case Kind::Stream:
      parts.file = CreateFileW(parts.target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      return parts.file == INVALID_HANDLE_VALUE ? Failed() : 0;
    case Kind::Absent:
    case Kind::Regular:
      break;
  }
  return MakeTemporary(parts.target.path, parts.file, parts.temporary);
}

int OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    // A device or pipe leaves nothing to remove: an interrupt need not wait for a reader that is slow.
    std::optional<Locked> locked;
    if (!parts_->temporary.empty()) locked.emplace();
    if (g_interrupted) return EINTR;
    const DWORD piece = size < kPieceBytes ? static_cast<DWORD>(size) : kPieceBytes;
    DWORD written = 0;
    if (!WriteFile(parts_->file, data, piece, &written, nullptr)) return Failed();
    // A disk that takes less than it was given is full.
    if (written == 0) return ENOSPC;
    data += written;
    size -= written;
  }
  return 0;
}

int OutputFile::Commit() {
  Parts& parts = *parts_;
  const Locked locked;
  if (g_interrupted) return EINTR;
  if (!parts.temporary.empty() && !FlushFileBuffers(parts.file)) return Failed();
  const bool closed = CloseHandle(parts.file) != FALSE;
  const int error = closed ? 0 : Failed();
  parts.file = INVALID_HANDLE_VALUE;
  if (parts.temporary.empty()) return error;
  g_pendingFile = INVALID_HANDLE_VALUE;
  if (error != 0) return error;
  if (!MoveFileExW(parts.temporary.c_str(), parts.target.path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Failed();
  }
  g_pending.clear();
  parts.temporary.clear();
  return 0;
}

int CheckOutputPath(const std::string& path) {
  Target target;
  if (const int error = Resolve(path, target)) return error;
  if (target.kind == Kind::Folder) return EISDIR;
  // A device or pipe is not opened before the run: a pipe's reader would take that for the output.
  if (target.kind == Kind::Stream) return 0;
  const DWORD attributes = GetFileAttributesW(target.path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring made;
  if (const int error = MakeTemporary(target.path, file, made)) return error;
  const Locked locked;
  CloseHandle(file);
  DeleteFileW(made.c_str());
  g_pending.clear();
  g_pendingFile = INVALID_HANDLE_VALUE;
  return 0;
}

bool HoldsFile(const std::string& path) {
  Target target;
  return Resolve(path, target) == 0 && target.kind == Kind::Regular;
}

void EndOnInterrupt(const std::string& sentence) {
  SetInterruptSentence(sentence);
  static const bool installed = SetConsoleCtrlHandler(&EndAtOnce, TRUE) != FALSE;
  (void)installed;
}

void SetInterruptSentence(const std::string& sentence) {
  const Locked locked;
  g_sentence = sentence;
}

void MarkInterrupted() { g_interrupted = true; }

bool Interrupted() { return g_interrupted; }

}  // namespace tools
