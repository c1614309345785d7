// A tool's --help lists its exit codes as the one table has them: each code the table gives the tool,
// with the table's words for it, and no code the table does not give it.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tools/command_line/exit_codes.h"

namespace tests_support {

inline void ExpectHelpListsExitCodes(tools::Tool tool, std::string help) {
  for (char& c : help) {
    if (c == '\n') c = ' ';
  }
  const std::size_t list = help.find("Exit codes: ");
  ASSERT_NE(std::string::npos, list) << help;
  std::set<int> expected;
  for (const tools::ExitCodeWords& row : tools::kExitCodeTable) {
    const char* meaning = tools::ExitCodeMeaning(tool, row.code);
    if (meaning == nullptr) continue;
    expected.insert(row.code);
    EXPECT_NE(std::string::npos, help.find(" " + std::to_string(row.code) + " " + meaning, list))
        << "code " << row.code << " in " << help.substr(list);
  }
  // The codes listed: the number after "Exit codes:" and after each "; ".
  std::set<int> listed;
  std::istringstream items(help.substr(list + 11));
  for (std::string item; std::getline(items, item, ';');) {
    std::istringstream words(item);
    int code = -1;
    if (words >> code) listed.insert(code);
  }
  EXPECT_EQ(expected, listed) << help.substr(list);
}

}  // namespace tests_support
