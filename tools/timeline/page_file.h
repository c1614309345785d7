// The timeline page's file, for the simulator: tried before anything runs, written once the run is
// over.
#pragma once

#include <string>

namespace tools {

// Whether `path` can be written, tried without changing it (opened for appending, and removed again
// if the try made it); false, with a sentence in `error`, when it cannot.
bool CheckPageFile(const std::string& path, std::string& error);

// Writes the page; false, with a sentence in `error`, when the file cannot take all of it.
bool WritePageFile(const std::string& path, const std::string& html, std::string& error);

}  // namespace tools
