// What the tests of DiSEqC in words share: bytes written as in a trace, read apart from the parser
// under test, a frame with its words and the name that composes it, and the checks each way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tools/command_line/exit_codes.h"
#include "tools/diseqc_words/diseqc_words.h"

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
  const char* name;  // empty: read, but composed by no name
};

// The frame decodes to its words and name; E1 and E3 mark a repetition.
inline void ExpectDecodes(const Frame& frame) {
  SCOPED_TRACE(frame.bytes);
  const Bytes bytes = Hex(frame.bytes);
  const tools::DiSEqCWords decoded = tools::DecodeDiSEqC(bytes);
  EXPECT_TRUE(decoded.known);
  EXPECT_EQ(frame.words, decoded.words);
  EXPECT_EQ(frame.name, decoded.name);
  EXPECT_EQ(bytes[0] == 0xE1 || bytes[0] == 0xE3, decoded.repeat);
}

// The sentence refusing a command, or "" for one composed.
inline std::string Refusal(const tools::Result<tools::ComposedDiSEqC>& composed) {
  return composed ? "" : composed.error().what();
}

inline void ExpectComposes(const std::string& name, const char* bytes) {
  SCOPED_TRACE(name);
  const tools::Result<tools::ComposedDiSEqC> composed = tools::ComposeDiSEqC(name);
  ASSERT_TRUE(composed) << composed.error().what();
  EXPECT_EQ(Hex(bytes), composed->bytes);
}

inline void ExpectRefused(const std::string& name, const std::string& error) {
  SCOPED_TRACE(name);
  const tools::Result<tools::ComposedDiSEqC> composed = tools::ComposeDiSEqC(name);
  ASSERT_FALSE(composed);
  EXPECT_EQ(error, composed.error().what());
  EXPECT_EQ(tools::kExitBadInput, composed.error().code());
}

inline void ExpectNotKnown(const char* frame) {
  SCOPED_TRACE(frame);
  const tools::DiSEqCWords decoded = tools::DecodeDiSEqC(Hex(frame));
  EXPECT_FALSE(decoded.known);
  EXPECT_EQ("not a command this tool knows", decoded.words);
  EXPECT_EQ("", decoded.name);
}

}  // namespace tools_test
