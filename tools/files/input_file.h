// A scenario or recording file read in pieces, as a stream buffer for a parser that takes the text as
// it comes: the text is never held whole, however large the file. By any path the system can name;
// every refusal is a ToolError with kExitBadInput and a sentence naming the path.
#pragma once

#include <cstddef>
#include <cstdio>
#include <streambuf>
#include <string>
#include <vector>

namespace tools {

// The largest scenario or recording read: many times a day's recording, which holds its idle polls
// folded, and small enough that what is read from it fits in memory on any machine.
inline constexpr std::size_t kLargestInputBytes = 32u << 20;

// The file's bytes: at most kLargestInputBytes (read no further, so that a device that never ends,
// /dev/zero, is refused too), UTF-16 text (Notepad's "Unicode") refused with a sentence saying to
// save it as UTF-8 (a UTF-8 byte-order mark is kept: the JSON parser reads past it). "PATH: cannot be
// read: REASON" for a folder, a file that does not open and a read that fails.
class InputFile final : public std::streambuf {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads what is left, to the end or the limit: what is wrong with the file itself (too large,
  // unreadable) is said before what is wrong with the text read so far, as when the file is read
  // whole first.
  void ReadToEnd();

 protected:
  int_type underflow() override;

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> piece_;
  std::size_t read_ = 0;  // bytes so far
};

}  // namespace tools
