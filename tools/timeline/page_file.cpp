// The page's file through the C library, as the simulator opens its scenarios.
#include "tools/timeline/page_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {
namespace {

// Tries and writes the page's file through C streams, wording each failure as one sentence for the
// caller. The try opens for appending, which leaves existing content alone, while the real write
// empties the file as it opens it.
std::string CannotWrite(const std::string& path, const std::string& why) {
  return "cannot write the timeline to " + path + ": " + why;
}

}  // namespace

bool CheckPageFile(const std::string& path, std::string& error) {
  std::FILE* existing = std::fopen(path.c_str(), "rb");
  const bool existed = existing != nullptr;
  if (existing != nullptr) std::fclose(existing);
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    error = CannotWrite(path, std::strerror(errno));
    return false;
  }
  std::fclose(file);
  if (!existed) std::remove(path.c_str());
  return true;
}

bool WritePageFile(const std::string& path, const std::string& html, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = CannotWrite(path, std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(html.data(), 1, html.size(), file) == html.size();
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here first. It
  // runs even after a short write, so the handle is released either way.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = CannotWrite(path, "the disk did not take all of it");
    return false;
  }
  return true;
}

}  // namespace tools
