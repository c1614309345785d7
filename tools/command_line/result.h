// What a tools' function gives back when its failure is an answer its caller goes on from (the next
// tuner tried, a reason kept for the trace) rather than the run's end: its value, or the ToolError
// that says why there is none. A caller whose run ends with it takes the value, and the error goes on
// to main() as any other.
#pragma once

#include <optional>
#include <utility>

#include "tools/command_line/tool_error.h"

namespace tools {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}          // NOLINT: a value is a result
  Result(ToolError error) : error_(std::move(error)) {}  // NOLINT: so is an error

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // With ok() only.
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Without ok() only.
  const ToolError& error() const { return *error_; }

  // The value, or the error thrown.
  T Take() && {
    if (!ok()) throw *error_;
    return std::move(*value_);
  }

 private:
  std::optional<T> value_;
  std::optional<ToolError> error_;
};

}  // namespace tools
