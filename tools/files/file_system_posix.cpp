// The native build's files: paths are bytes, UTF-8 as the tools hold them.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>

#include "tools/files/file_system.h"

namespace tools {
namespace file_system {

std::FILE* Open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// stat follows links, so a link whose target is gone counts as absent.
bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Inode numbers are unique only within one device, hence the pair; a link gives its target's
// identity.
std::optional<std::pair<std::uint64_t, std::uint64_t>> Identity(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::make_pair(static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino));
}

// Only the folder is resolved, so the file itself need not exist yet: in /work, "a.json" has the
// folder "." and becomes "/work/a.json". The last name is kept as spelled, even if it is a link.
std::string Canonical(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char resolved[PATH_MAX];
  // Fails when the folder does not exist, for one; the path then stands as given.
  if (realpath(folder.c_str(), resolved) == nullptr) return path;
  return std::string(resolved) + "/" + name;
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace file_system
}  // namespace tools
