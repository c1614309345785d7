// The one way a tool's failure travels to its main(): the sentence a user reads and the exit code
// that goes with it (exit_codes.h). Libraries throw it; only main() ends the process, but where the
// plug-in's threads are stuck and nothing may wait for them (a hang in simulated time).
#pragma once

#include <stdexcept>
#include <string>

namespace tools {

class ToolError : public std::runtime_error {
 public:
  ToolError(int code, const std::string& sentence) : std::runtime_error(sentence), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace tools
