// Byte strings for recorded requests and their comparison in tests.
#pragma once

#include <platform/platform.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fakes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes CopyBytes(const void* data, std::size_t length) {
  if (data == nullptr) return {};
  const auto* begin = static_cast<const std::uint8_t*>(data);
  return Bytes(begin, begin + length);
}

template <class T>
Bytes BytesOf(const T& value) {
  return CopyBytes(&value, sizeof(value));
}

inline Bytes GuidBytes(const GUID& guid) { return CopyBytes(&guid, sizeof(guid)); }

std::string Hex(const Bytes& bytes);

}  // namespace fakes
