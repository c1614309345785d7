// What the tests of DiSEqC in words share: bytes written as in a trace, read apart from the parser
// under test, and a frame with its words and the name that composes it.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tools_test {

using Bytes = std::vector<std::uint8_t>;

// "E0 10 38 F0".
inline Bytes Hex(const std::string& text) {
  std::istringstream digits(text);
  Bytes bytes;
  unsigned byte = 0;
  while (digits >> std::hex >> byte) bytes.push_back(static_cast<std::uint8_t>(byte));
  return bytes;
}

struct Frame {
  const char* bytes;
  const char* words;
  const char* name;
};

}  // namespace tools_test
