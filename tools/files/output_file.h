// A file the tools write, whole or not at all, the same in both builds over each build's own calls
// (output_file_posix.cpp, output_file_win32.cpp). A name that holds or will hold a regular file is
// written through a temporary file made exclusively in the same folder, every write, the flush and
// the close checked, then renamed over the name: the name holds what was there before or the new
// file, whole, whatever stops the run between (a full disk, a file-size limit, an interrupt), and of
// two runs writing one name the last to finish wins. A symbolic link stays a link: the file it leads
// to is the one replaced, with the mode and owner it had. A name that is not a regular file (a device
// such as /dev/null or NUL, a FIFO, a pipe; natively also a descriptor named through /proc, such as
// /dev/stdout) is written into as it is, and never removed or replaced.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tools {

// Errors are errno values (the Windows build maps its own onto them, so that both say the same
// words); file_system::Reason names one.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  // A file not committed is abandoned: its temporary file is removed, the name left as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int Open();
  // All of `size` bytes, or the error that stopped them; EINTR once the run is interrupted
  // (interruption.h).
  int Write(const char* data, std::size_t size);
  // Flushed and closed; a temporary file renamed over the name.
  int Commit();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Whether `path` can be written as OutputFile writes it, changing nothing at the name: its folder
// takes a new file (one is made and removed beside it), and a file there is one this user may
// replace. 0, or the error; EISDIR for a folder.
int CheckOutputPath(const std::string& path);
// Whether a regular file is at `path`, where its links lead.
bool HoldsFile(const std::string& path);

}  // namespace tools
