// Every option is checked for its form and range before anything is loaded or sent.
#include "options.h"

#include <set>

#include "tools/diseqc_words/diseqc_words.h"

namespace probe {
namespace {

// A whole number in [low, high]; none for anything else (signs, spaces, trailing text).
std::optional<int> Number(const std::string& text, int low, int high) {
  // Nine digits at most keep the sum below within a 32-bit int: the largest is 999999999. Leading
  // zeros pass, so "007" reads as 7.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Every option by its name; the help's other spellings are the same option.
constexpr const char* kOptionNames[] = {"--help", "-h",       "/?",       "--list",  "--json",   "--device",
                                        "--dll",  "--diseqc", "--repeat", "--pause", "--remote", "--record"};

bool IsOption(const std::string& argument) {
  for (const char* name : kOptionNames) {
    if (argument == name) return true;
  }
  return false;
}

// Gives the spellings of help one name, so "-h" followed by "/?" is refused as --help given twice.
std::string OptionOf(const std::string& argument) { return argument == "-h" || argument == "/?" ? "--help" : argument; }

}  // namespace

// Leaves the count and pause at the request's defaults; ParseOptions fills them in later. The
// error has to begin with --diseqc and the opening quote, because main looks for exactly that to
// point the user at the list of commands.
std::optional<DiSEqCRequest> ParseDiSEqC(const std::string& text, std::string& error) {
  const tools::ComposedDiSEqC composed = tools::ParseDiSEqC(text);
  if (!composed.ok()) {
    error = "--diseqc \"" + text + "\": " + composed.error;
    return std::nullopt;
  }
  DiSEqCRequest request;
  request.bytes = composed.bytes;
  request.note = composed.note;
  return request;
}

// Goes through the arguments once, stopping at the first error, and checks how the options combine
// only after the loop, so their order on the command line doesn't matter. On failure nothing is
// returned and error holds the sentence to show.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  // Held apart from the request because --repeat or --pause may come before the --diseqc they
  // belong to.
  std::optional<int> repeat;
  std::optional<int> pause;
  std::set<std::string> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An option given twice would leave one of its values unused, whichever was meant.
    if (IsOption(argument) && !given.insert(OptionOf(argument)).second) {
      error = OptionOf(argument) + " is given twice";
      return std::nullopt;
    }
    // The option's value, or none with the error set when it is missing: at the end, or where the
    // next argument is an option (a value forgotten, not a file or command of that name).
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size() || IsOption(arguments[i + 1])) {
        error = argument + " needs a value";
        return std::nullopt;
      }
      // Moves the loop past the value, so it isn't read as an argument of its own. The name
      // argument still refers to the option, which keeps later messages right.
      return arguments[++i];
    };
    // Both failures leave error set: a missing value by the lambda above, a malformed or
    // out-of-range one here. With a limit of 16, "--repeat 17" gives "--repeat 17: expected a
    // count from 1 to 16".
    auto number = [&](int low, int high, const char* what) -> std::optional<int> {
      const std::optional<std::string> text = value();
      if (!text) return std::nullopt;
      const std::optional<int> parsed = Number(*text, low, high);
      if (!parsed) {
        error = argument + " " + *text + ": expected " + what + " from " + std::to_string(low) + " to " +
                std::to_string(high);
      }
      return parsed;
    };
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      options.help = true;
    } else if (argument == "--list") {
      options.list = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--device") {
      // Tuner 0 is a valid choice, so an empty optional, not a zero, stands for no choice. Whether
      // the machine has that tuner is checked in Probe, once the tuners are listed.
      options.device = number(0, kLargestDevice, "a tuner number");
      if (!options.device) return std::nullopt;
    } else if (argument == "--dll") {
      const std::optional<std::string> path = value();
      if (!path) return std::nullopt;
      if (path->empty()) {
        error = "--dll needs a path";
        return std::nullopt;
      }
      options.dll = *path;
    } else if (argument == "--diseqc") {
      const std::optional<std::string> text = value();
      if (!text) return std::nullopt;
      if (*text == "help") {
        // No command is composed, so options.diseqc stays empty; the check on --repeat and --pause
        // below accepts this flag in its place.
        options.diseqcHelp = true;
        continue;
      }
      options.diseqc = ParseDiSEqC(*text, error);
      if (!options.diseqc) return std::nullopt;
    } else if (argument == "--repeat") {
      repeat = number(1, kLargestRepeat, "a count");
      if (!repeat) return std::nullopt;
    } else if (argument == "--pause") {
      pause = number(0, kLongestPauseMs, "milliseconds");
      if (!pause) return std::nullopt;
    } else if (argument == "--remote") {
      const std::optional<int> seconds = number(1, kLongestRemoteSeconds, "seconds");
      if (!seconds) return std::nullopt;
      // The range starts at 1, so 0 is free to mean that --remote was not given.
      options.remoteSeconds = *seconds;
    } else if (argument == "--record" || argument == "--timeline") {
      const std::optional<std::string> file = value();
      if (!file) return std::nullopt;
      if (file->empty()) {
        error = argument + " needs a file name";
        return std::nullopt;
      }
      (argument == "--record" ? options.record : options.timeline) = *file;
    } else {
      // A leading dash decides the wording: "--foo" is an unknown option, "probe.json" an
      // unexpected argument. The test for an empty argument comes before its first character is
      // read.
      error = (!argument.empty() && argument[0] == '-' ? "unknown option " : "unexpected argument ") + argument;
      return std::nullopt;
    }
  }
  // When both are given without a command, the message names --repeat.
  if ((repeat || pause) && !options.diseqc && !options.diseqcHelp) {
    error = std::string(repeat ? "--repeat" : "--pause") + " goes with --diseqc";
    return std::nullopt;
  }
  if (options.diseqc) {
    // An option left out keeps the default the request was made with.
    if (repeat) options.diseqc->count = *repeat;
    if (pause) options.diseqc->pauseMs = *pause;
  }
  // Paths and seconds have no separate mark for having been given, so an empty string or 0 counts
  // as absent. That works because the loop refuses empty paths and seconds below 1.
  if (options.list && (options.device || !options.dll.empty() || options.diseqc || options.remoteSeconds > 0 ||
                       !options.record.empty() || !options.timeline.empty())) {
    error = "--list takes no other option but --json";
    return std::nullopt;
  }
  return options;
}

// With several tuners, puts the tuner's number before the extension: "out\probe.json" for tuner 1
// becomes "out\probe-1.json". Probe passes false when --device picks one tuner, and the name is
// then used as typed.
std::string RecordingPath(const std::string& file, std::size_t tuner, bool severalTuners) {
  if (!severalTuners) return file;
  // The colon counts as a separator too, for names such as "C:probe.json" that have a drive and no
  // folder.
  const std::size_t name = file.find_last_of("\\/:");
  const std::size_t dot = file.rfind('.');
  // The dot must lie in the file name and not in a folder: in "a.b\probe" the dot is at 1 and the
  // separator at 3, so the number goes at the end, "a.b\probe-0". A dot right after the separator
  // starts the name and is no extension either.
  const bool extension = dot != std::string::npos && (name == std::string::npos || dot > name + 1);
  const std::size_t at = extension ? dot : file.size();
  return file.substr(0, at) + "-" + std::to_string(tuner) + file.substr(at);
}

// The ranges are written out here rather than taken from the constants ParseOptions checks
// against, so a changed limit has to be changed in this text as well. The same goes for the exit
// codes, which main.cpp defines.
const char* UsageText() {
  return "usage: bdaext-probe [--list] [--device N] [--dll PATH] [--diseqc COMMAND [--repeat N] [--pause MS]]\n"
         "                    [--remote SECONDS] [--record FILE] [--timeline FILE.html] [--json]\n"
         "Loads the plug-in as the host does, offers it the machine's BDA tuners and shows every request it\n"
         "makes of the tuner's driver, with the driver's answers.\n"
         "  --list              list the BDA tuners (nothing is opened)\n"
         "  --device N          only tuner N of the list (default: each in turn)\n"
         "  --dll PATH          the plug-in DLL (default: BdaExtOrlisk.dll beside this program)\n"
         "  --diseqc COMMAND    send this DiSEqC command through the plug-in: 1 to 12 hexadecimal bytes\n"
         "                      (\"E0 10 38 F0\") or a name (\"switch 1 vertical low\", \"goto 3\",\n"
         "                      \"usals 19.2E at 52.0N 0.0E\"); --diseqc help lists the names\n"
         "  --repeat N          send it N times (1 to 16, default 1), as the host's repeat count\n"
         "  --pause MS          wait MS milliseconds between repeats (0 to 1000, default 0)\n"
         "  --remote SECONDS    show the remote's commands for that long (1 to 3600)\n"
         "  --record FILE       also write what the tuner answered and the plug-in did into FILE, a recording\n"
         "                      the simulator replays; with several tuners one file each, the tuner's number\n"
         "                      in its name (probe.json: probe-0.json, probe-1.json, ...)\n"
         "  --timeline FILE.html  also draw each tuner's run as a page that opens in any browser, one file\n"
         "                      each as --record names them\n"
         "  --json              one JSON object a line instead of the text trace\n"
         "Each option is given once at most. Nothing is sent to the dish unless --diseqc is given.\n"
         "Exit codes: 0 the plug-in drives the tuner (and took the command); 1 no tuner, or none it drives;\n"
         "2 a bad command line, a DLL that cannot be loaded or lacks the exports, or a recording or page that\n"
         "cannot be written; 3 the plug-in drives the tuner but refused the command or did not give back\n"
         "every reference it took, or it crashed.\n";
}

}  // namespace probe
