// The temporary file's name beside the file being written.
#include "tools/files/temporary_name.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace tools {
namespace {

// A name may have 255 bytes (UTF-16 units on Windows) on the common file systems; the dot, the
// digits and ".tmp" take 14.
constexpr std::size_t kLongestKeptName = 200;

// The byte where a cut of UTF-8 text at `size` bytes begins a character, so that no character is
// cut in two.
std::size_t CharacterStart(const std::string& text, std::size_t size) {
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return size;
}

}  // namespace

std::string FolderPart(const std::string& path, const char* separators) {
  const std::size_t separator = path.find_last_of(separators);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string TemporaryBeside(const std::string& path, const char* separators) {
  static std::atomic<std::uint64_t> count{0};
  // Drawn once: two runs started at one moment differ by it, one run's names by the count.
  static const std::uint64_t process = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
  const std::string folder = FolderPart(path, separators);
  std::string name = path.substr(folder.size());
  if (name.size() > kLongestKeptName) name.resize(CharacterStart(name, kLongestKeptName));
  // Mixed with the clock so that the digits differ in every place.
  std::uint64_t mixed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  mixed ^= process * 0x9E3779B97F4A7C15ull;
  mixed ^= (count.fetch_add(1) + 1) * 0xC2B2AE3D27D4EB4Full;
  mixed ^= mixed >> 29;
  char digits[9];
  std::snprintf(digits, sizeof(digits), "%08x", static_cast<unsigned>(mixed ^ (mixed >> 32)));
  return folder + "." + name + "." + digits + ".tmp";
}

}  // namespace tools
