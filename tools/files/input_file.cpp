// Reading a scenario or recording file piece by piece, with the refusals of a file read whole: the
// size limit and a read that fails before UTF-16 text, that before anything the parser says.
#include "tools/files/input_file.h"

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

// UTF-16 by its byte-order mark, or, without one, by the zero bytes beside the first characters of
// a text that is ASCII there (JSON begins with a brace, a space or a quote).
bool IsUtf16(const char* text, std::size_t size) {
  if (size < 2) return false;
  const auto b0 = static_cast<unsigned char>(text[0]);
  const auto b1 = static_cast<unsigned char>(text[1]);
  if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return true;
  return (b0 == 0) != (b1 == 0);
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path), piece_(kPieceBytes) {
  if (file_system::IsFolder(path)) CannotRead(path, std::strerror(EISDIR));
  file_ = file_system::Open(path, "rb");
  if (file_ == nullptr) CannotRead(path, std::strerror(errno));
}

InputFile::~InputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::streambuf::int_type InputFile::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::size_t got = std::fread(piece_.data(), 1, piece_.size(), file_);
  if (std::ferror(file_) != 0) CannotRead(path_, std::strerror(errno));
  const bool first = read_ == 0;
  read_ += got;
  if (read_ > kLargestInputBytes) {
    throw ToolError(kExitBadInput, path_ + ": the file is larger than " + std::to_string(kLargestInputBytes >> 20) +
                                       " MiB, more than any scenario or recording holds");
  }
  if (first && IsUtf16(piece_.data(), got)) {
    ReadToEnd();
    throw ToolError(kExitBadInput, path_ + ": the file is UTF-16 text (Notepad's \"Unicode\"): save it as UTF-8");
  }
  setg(piece_.data(), piece_.data(), piece_.data() + got);
  return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

void InputFile::ReadToEnd() {
  do {
    setg(piece_.data(), piece_.data(), piece_.data());
  } while (underflow() != traits_type::eof());
}

}  // namespace tools
