// The one way a tool's failure travels to its main(): the sentence a user reads and the exit code
// that goes with it (exit_codes.h). Libraries throw it, or give it back in a Result (result.h) where
// their caller goes on; the errors of a room's own (the reader's FieldError, the DiSEqC parser's
// Refusal) become it where they leave that room. main() ends the process (process_end.h).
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
