// What the Windows tools write to a console: the console's own wide text, so that a tuner's name
// shows as Windows shows it whatever the console's code page (cmd.exe's is the OEM one, 850 here),
// and control characters shown escaped, not acted on; to a file, UTF-8 bytes. The console case needs
// a console: ctest runs it apart, in a terminal (probe.console).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/system_text/standard_output.h"
#include "tools/system_text/terminal_text.h"

namespace {

constexpr UINT kWesternOemCodePage = 850;

// The console the test runs in (ctest runs it in a terminal of its own, through script), read
// back from its screen.
class OwnConsole {
 public:
  OwnConsole() : screen_(GetStdHandle(STD_OUTPUT_HANDLE)) {}
  bool ready() const {
    DWORD mode = 0;
    return GetConsoleMode(screen_, &mode) != FALSE;
  }
  COORD Cursor() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen_, &info);
    return info.dwCursorPosition;
  }
  std::wstring Read(COORD at, DWORD length) const {
    std::wstring shown(length, L'\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen_, shown.data(), length, at, &read);
    shown.resize(read);
    return shown;
  }

 private:
  HANDLE screen_;
};

TEST(Console, ANameShowsAsWindowsShowsItWhateverTheCodePage) {
  OwnConsole console;
  ASSERT_TRUE(console.ready()) << "the standard output is not a console: run this case in a terminal";
  SetConsoleOutputCP(kWesternOemCodePage);
  const COORD at = console.Cursor();
  tools::WriteLine(stdout, "tuner 1 \"Fake T\xC3\xBCner \xE5\x90\x8D\" \x1B[2J\x07");
  const std::wstring want = L"tuner 1 \"Fake T\u00FCner \u540D\" \\u001b[2J\\u0007";
  EXPECT_EQ(want, console.Read(at, static_cast<DWORD>(want.size())));
}

TEST(Console, AFileGetsUtf8WithControlCharactersEscaped) {
  const std::string path = "console-test-output.txt";
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(nullptr, file);
  // A redirected output: stdout's handle is the file's.
  std::FILE* saved = stdout;
  const HANDLE before = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  tools::WriteLine(file, "Fake T\xC3\xBCner \x1B[2J");
  // Held in the standard output's block until written out, as at the program's end.
  EXPECT_FALSE(tools::FlushStandardOutput());
  SetStdHandle(STD_OUTPUT_HANDLE, before);
  (void)saved;
  std::fclose(file);
  std::ifstream read(path, std::ios::binary);
  std::ostringstream text;
  text << read.rdbuf();
  EXPECT_EQ("Fake T\xC3\xBCner \\u001b[2J\r\n", text.str());
  std::remove(path.c_str());
}

}  // namespace
