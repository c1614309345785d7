// Text as the tools show it to a person: UTF-8 inside, control characters (a terminal's escapes, the
// bell) written as \u001b so that a name from a driver or a file cannot clear the screen or ring, the
// bidirectional controls and invisible characters as \u202e so that it shows what it holds, and
// in the Windows build the console's own wide text where the output is a console, so that a name
// shows as Windows shows it whatever the console's code page; UTF-8 bytes where it is a file or pipe.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tools {

// `text` with every control character but the line end (C0, DEL and C1) and every character that
// changes what is seen without being seen (the bidirectional controls such as U+202E, the invisible
// format characters: terminal_text.cpp names them) written as JSON writes it, \u001b, \u202e (past
// U+FFFF as its two UTF-16 halves); bytes that are not UTF-8 are kept as they are.
std::string TerminalText(const std::string& text);

// Writes `line` and a line end to `out` (stdout or stderr), shown as TerminalText; how and when it
// reaches the output, and how a failed write is seen, in standard_output.h.
void WriteLine(std::FILE* out, const std::string& line);
// The same without the line end, for text that holds its own (the help).
void WriteText(std::FILE* out, const std::string& text);

// The program's arguments after its name, UTF-8: argv natively, the wide command line in the
// Windows build (whose argv holds the ANSI code page's rendering, '?' for what it lacks).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace tools
