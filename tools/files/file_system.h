// What the two builds do differently with files, behind one interface (file_system_posix.cpp,
// file_system_win32.cpp); files.cpp holds what they share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace tools {
namespace file_system {

// fopen with a UTF-8 path; errno set on failure.
std::FILE* Open(const std::string& path, const char* mode);
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
// The file's identity (device or volume, and file number) where it exists.
std::optional<std::pair<std::uint64_t, std::uint64_t>> Identity(const std::string& path);
// The full path as the system resolves it, in the form two spellings of one path compare equal in.
std::string Canonical(const std::string& path);
// The words for an error of output_file.h: the C library's (strerror), which both builds share; in
// the Windows build one of its own errors that has no such number by its number.
std::string Reason(int error);

}  // namespace file_system
}  // namespace tools
