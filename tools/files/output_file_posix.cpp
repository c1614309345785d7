// The native build's output files (output_file.h) and interrupts (interruption.h). SIGINT, SIGTERM
// and SIGHUP are taken by a thread of their own with sigwait, never by a handler run inside whatever
// the thread it lands on was doing: a handler could only remove the temporary file with calls that
// are async-signal-safe (no allocation, no lock, so no way to wait for a write that is making its
// file). On that thread the removal and the sentence are ordinary code, and one lock keeps them
// from falling between a write's making its temporary file and naming it here, or between renaming
// it and forgetting it.
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/process_end.h"
#include "tools/files/interruption.h"
#include "tools/files/output_file.h"
#include "tools/files/temporary_name.h"
#include "tools/system_text/terminal_text.h"

namespace tools {
namespace {

static_assert(kExitInterrupted == 128 + SIGINT, "a shell shows an end by SIGINT as 128 + its number");

std::mutex g_lock;
// Under g_lock: the temporary file a write has made and not yet renamed or removed, and the sentence.
std::string g_pending;
std::string g_sentence = "interrupted";
std::atomic<bool> g_interrupted{false};

constexpr const char* kSeparators = "/";
// Linux follows 40 links in a path.
constexpr int kMostLinks = 40;

enum class Kind { Absent, Regular, Folder, Stream };
struct Target {
  Kind kind = Kind::Absent;
  std::string path;  // the file that gets the bytes: where the name's links lead
};

// A link in /proc names one of a process's open descriptors (/dev/stdout leads there), whatever file
// it shows: the descriptor is what the user means, and is written into.
bool InProc(const std::string& link) {
  const std::string folder = FolderPart(link, kSeparators);
  char resolved[PATH_MAX];
  return realpath(folder.empty() ? "." : folder.c_str(), resolved) != nullptr &&
         std::string(resolved).rfind("/proc/", 0) == 0;
}

// What `path` names once its links are followed one by one (a link to a file that does not exist
// yet leads to the name the file will have). 0 or an errno value.
int Resolve(const std::string& path, Target& target) {
  std::string current = path;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) return errno;
      target = {Kind::Absent, current};
      return 0;
    }
    if (!S_ISLNK(status.st_mode)) {
      target.kind = S_ISDIR(status.st_mode) ? Kind::Folder : S_ISREG(status.st_mode) ? Kind::Regular : Kind::Stream;
      target.path = current;
      return 0;
    }
    if (InProc(current)) {
      const bool folder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
      target = {folder ? Kind::Folder : Kind::Stream, path};
      return 0;
    }
    char text[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), text, sizeof(text));
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == sizeof(text)) return ENAMETOOLONG;
    const std::string next(text, static_cast<std::size_t>(length));
    current = next[0] == '/' ? next : FolderPart(current, kSeparators) + next;
  }
  return ELOOP;
}

// A new temporary file beside `path`, named in g_pending while it exists. 0 or an errno value.
int MakeTemporary(const std::string& path, int& file, std::string& made) {
  for (;;) {
    const std::string name = TemporaryBeside(path, kSeparators);
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_interrupted) return EINTR;
    file = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (file >= 0) {
      g_pending = made = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
}

void RemoveTemporary(const std::string& made) {
  const std::lock_guard<std::mutex> lock(g_lock);
  unlink(made.c_str());
  g_pending.clear();
}

sigset_t Interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // One ignored when the program started (nohup's SIGHUP, a background job's SIGINT) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaddset(&set, signal);
  }
  return set;
}

void* TakeInterrupts(void* taken) {
  const sigset_t set = *static_cast<sigset_t*>(taken);
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  // Held to the end: no write goes on from here.
  g_lock.lock();
  g_interrupted = true;
  if (!g_pending.empty()) unlink(g_pending.c_str());
  const std::string line = TerminalText(g_sentence) + "\n";
  for (std::size_t at = 0; at < line.size();) {
    const ssize_t written = write(STDERR_FILENO, line.data() + at, line.size() - at);
    if (written <= 0 && errno != EINTR) break;
    if (written > 0) at += static_cast<std::size_t>(written);
  }
  // Ended by the signal itself, as a program that does not catch it is: a shell sees 128 + its
  // number, and a script running the tool stops at it too.
  EndProcess(kExitInterrupted, Leaving::AtOnce, signal);
}

}  // namespace

struct OutputFile::Parts {
  std::string path;
  int file = -1;
  std::string temporary;  // empty for a file written into
  Target target;
};

OutputFile::OutputFile(std::string path) : parts_(std::make_unique<Parts>()) { parts_->path = std::move(path); }

OutputFile::~OutputFile() {
  if (parts_->file >= 0) close(parts_->file);
  if (!parts_->temporary.empty()) RemoveTemporary(parts_->temporary);
}

int OutputFile::Open() {
  Parts& parts = *parts_;
  if (const int error = Resolve(parts.path, parts.target)) return error;
  switch (parts.target.kind) {
    case Kind::Folder:
      return EISDIR;
    case Kind::Stream:
      // Appended to: a descriptor's file (stdout redirected) keeps what was written to it before.
      parts.file = open(parts.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
      return parts.file < 0 ? errno : 0;
    case Kind::Absent:
    case Kind::Regular:
      break;
  }
  if (const int error = MakeTemporary(parts.target.path, parts.file, parts.temporary)) return error;
  struct stat before {};
  if (parts.target.kind == Kind::Regular && stat(parts.target.path.c_str(), &before) == 0) {
    // The file replaced keeps its owner where this user may give it (root), and its permissions;
    // where it may not, the new file is this user's, as a file this user makes is.
    const bool owned = fchown(parts.file, before.st_uid, before.st_gid) == 0;
    const bool kept = fchmod(parts.file, before.st_mode & 0777) == 0;
    (void)owned;
    (void)kept;
  }
  return 0;
}

int OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    if (g_interrupted) return EINTR;
    const ssize_t written = write(parts_->file, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int OutputFile::Commit() {
  Parts& parts = *parts_;
  // A file system may say only at the flush or the close that the disk is full (NFS, a quota).
  if (!parts.temporary.empty() && fsync(parts.file) != 0) return errno;
  const int closed = close(parts.file);
  parts.file = -1;
  if (closed != 0 && errno != EINTR) return errno;
  if (parts.temporary.empty()) return 0;
  const std::lock_guard<std::mutex> lock(g_lock);
  if (g_interrupted) return EINTR;
  if (rename(parts.temporary.c_str(), parts.target.path.c_str()) != 0) return errno;
  g_pending.clear();
  parts.temporary.clear();
  return 0;
}

int CheckOutputPath(const std::string& path) {
  Target target;
  if (const int error = Resolve(path, target)) return error;
  if (target.kind == Kind::Folder) return EISDIR;
  // A device or FIFO is not opened before the run: a FIFO's reader would take that for the output.
  if (target.kind != Kind::Absent && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  if (target.kind == Kind::Stream) return 0;
  int file = -1;
  std::string made;
  if (const int error = MakeTemporary(target.path, file, made)) return error;
  close(file);
  RemoveTemporary(made);
  return 0;
}

bool HoldsFile(const std::string& path) {
  Target target;
  return Resolve(path, target) == 0 && target.kind == Kind::Regular;
}

void EndOnInterrupt(const std::string& sentence) {
  SetInterruptSentence(sentence);
  static sigset_t taken = Interrupts();
  static const bool started = [] {
    signal(SIGXFSZ, SIG_IGN);
    // Blocked here, before any other thread starts, so that every thread leaves them to the one below.
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool made = pthread_create(&thread, &attributes, &TakeInterrupts, &taken) == 0;
    pthread_attr_destroy(&attributes);
    // Without that thread an interrupt ends the run as it would any program.
    if (!made) pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    return made;
  }();
  (void)started;
}

void SetInterruptSentence(const std::string& sentence) {
  const std::lock_guard<std::mutex> lock(g_lock);
  g_sentence = sentence;
}

void MarkInterrupted() { g_interrupted = true; }

bool Interrupted() { return g_interrupted; }

}  // namespace tools
