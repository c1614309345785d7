// The Windows build's text at the system's API: UTF-8 inside the tools, UTF-16 for every wide call.
#pragma once

#include <string>

namespace tools {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace tools
