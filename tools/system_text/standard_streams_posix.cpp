// The native build's standard streams: write(2) on descriptors 1 and 2, each text as it comes.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "tools/system_text/standard_streams.h"

namespace tools {
namespace standard_streams {
namespace {

int Descriptor(Stream stream) { return stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO; }

OutputFailure Failure(int error) { return {error == EPIPE, std::strerror(error)}; }

}  // namespace

Kind KindOf(Stream) { return {}; }

void AppendBytes(std::string& bytes, const std::string& text) { bytes += text; }

std::optional<OutputFailure> WriteBytes(Stream stream, const std::string& bytes) {
  const int descriptor = Descriptor(stream);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
    // A device that takes nothing and says no error is full.
    if (written == 0) return Failure(ENOSPC);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    // An output another program left non-blocking (a shared terminal) waits as a blocking one would.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{descriptor, POLLOUT, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return Failure(errno);
  }
  return std::nullopt;
}

std::optional<OutputFailure> WriteConsoleText(Stream stream, const std::string& text) {
  return WriteBytes(stream, text);
}

std::optional<OutputFailure> Prepare() {
  signal(SIGPIPE, SIG_IGN);
  std::optional<OutputFailure> closed;
  for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != descriptor) {
      dup2(null, descriptor);
      close(null);
    }
    if (descriptor == STDOUT_FILENO) closed = Failure(EBADF);
  }
  return closed;
}

}  // namespace standard_streams
}  // namespace tools
