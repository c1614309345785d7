// Every option is checked for its form and range before anything is loaded or sent: declared once
// here (tools/command_line), then what they mean together.
#include "options.h"

#include "tools/command_line/command_line.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/diseqc_words/diseqc_words.h"
#include "tools/plugin_loader/plugin_exports.h"

namespace probe {
namespace {

// Never returns, and the callers lean on that: the lines after a call to it may take the refused
// condition as ruled out.
[[noreturn]] void Refuse(const std::string& sentence) { throw tools::ToolError(tools::kExitBadInput, sentence); }

// "--device 256: expected a tuner number from 0 to 255".
tools::CommandLine::NumberSentence Expected(const char* what, int low, int high) {
  // `what` is captured as a bare pointer, so it must point to text that outlives the returned
  // function; the callers in this file pass string literals.
  return [what, low, high](const std::string& name, const std::string& value) {
    return name + " " + value + ": expected " + what + " from " + std::to_string(low) + " to " + std::to_string(high);
  };
}

// The options' storage while they are read, and their declarations.
struct Declared {
  // `line` fills these members while it parses, so a Declared has to stay where it was built until
  // Parse has returned. The optionals tell "not given" from a given value: --device 0 is a real
  // tuner, and --repeat or --pause without --diseqc is refused even when it names the default.
  Options options;
  std::optional<std::uint64_t> device;
  std::optional<std::string> dll;
  std::optional<std::string> diseqc;
  std::optional<std::uint64_t> repeat;
  std::optional<std::uint64_t> pause;
  std::optional<std::uint64_t> remote;
  std::optional<std::string> record;
  std::optional<std::string> timeline;
  tools::CommandLine line{
      kProgramName,
      "Loads the plug-in as the host does, offers it the machine's BDA tuners and shows every request it\n"
      "makes of the tuner's driver, with the driver's answers.",
      "Each option is given once at most. Nothing is sent to the dish unless --diseqc is given.", tools::Tool::Probe,
      kExitCodesWidth};

  Declared() {
    line.Flag("-h,--help", options.help, "show this help (also /?)");
    line.Flag("--version", options.version, "show the probe's version");
    line.Flag("--list", options.list, "list the BDA tuners (nothing is opened)");
    line.Number("--device", "N", device, 0, kLargestDevice, "only tuner N of the list (default: each in turn)",
                Expected("a tuner number", 0, kLargestDevice));
    line.Text("--dll", "PATH", dll,
              std::string("the plug-in DLL (default: ") + plugin_loader::kPluginFileName + " beside this program)",
              "--dll needs a path");
    line.Text("--diseqc", "COMMAND", diseqc,
              "send this DiSEqC command through the plug-in: 1 to 12 hexadecimal bytes\n"
              "(\"E0 10 38 F0\") or a name (\"switch 1 vertical low\", \"goto 3\",\n"
              "\"usals 19.2E at 52.0N 0.0E\"); --diseqc help lists the names");
    line.Number("--repeat", "N", repeat, 1, kLargestRepeat,
                "send it N times (1 to " + std::to_string(kLargestRepeat) + ", default 1), as the host's repeat count",
                Expected("a count", 1, kLargestRepeat));
    line.Number("--pause", "MS", pause, 0, kLongestPauseMs,
                "wait MS milliseconds between repeats (0 to " + std::to_string(kLongestPauseMs) + ", default 0)",
                Expected("milliseconds", 0, kLongestPauseMs));
    line.Number("--remote", "SECONDS", remote, 1, kLongestRemoteSeconds,
                "show the remote's commands for that long (1 to " + std::to_string(kLongestRemoteSeconds) + ")",
                Expected("seconds", 1, kLongestRemoteSeconds));
    line.Text("--record", "FILE", record,
              "also write what the tuner answered and the plug-in did into FILE, a recording\n"
              "the simulator replays; with several tuners one file each, the tuner's number\n"
              "in its name (probe.json: probe-0.json, probe-1.json, ...)",
              "--record needs a file name");
    line.Text("--timeline", "FILE.html", timeline,
              "also draw each tuner's run as a page that opens in any browser, one file\n"
              "each as --record names them",
              "--timeline needs a file name");
    line.Flag("--json", options.json, "one JSON object a line instead of the text trace");
  }
};

}  // namespace

probe_run::DiSEqCRequest ParseDiSEqC(const std::string& text) {
  // The namespace is needed here: without it the name would find this very function, which would
  // then call itself.
  const tools::Result<tools::ComposedDiSEqC> composed = tools::ParseDiSEqC(text);
  if (!composed) Refuse("--diseqc \"" + text + "\": " + composed.error().what());
  // Only the bytes and the note are set. The count and the pause keep the defaults of
  // DiSEqCRequest until ParseOptions overrides them, as --repeat and --pause are not known here.
  probe_run::DiSEqCRequest request;
  request.bytes = composed->bytes;
  request.note = composed->note;
  return request;
}

Options ParseOptions(const std::vector<std::string>& arguments) {
  // The help's Windows spelling is the same option.
  std::vector<std::string> spelled = arguments;
  for (std::string& argument : spelled) {
    if (argument == "/?") argument = "--help";
  }
  Declared declared;
  declared.line.Parse(spelled);
  Options options = declared.options;
  // The cast to int loses nothing, since the declaration limits the number to 0 to kLargestDevice
  // (255).
  if (declared.device) options.device = static_cast<int>(*declared.device);
  // For these three paths an option that was not given becomes the empty string, the mark Options
  // uses for "default" or "none".
  options.dll = declared.dll.value_or("");
  options.record = declared.record.value_or("");
  options.timeline = declared.timeline.value_or("");
  if (declared.remote) options.remoteSeconds = static_cast<int>(*declared.remote);
  // The word is compared as it stands, before any parsing, so it never reaches the composer.
  // `options.diseqc` stays empty in this case, and with it nothing is there to be sent.
  if (declared.diseqc && *declared.diseqc == "help") {
    options.diseqcHelp = true;
  } else if (declared.diseqc) {
    options.diseqc = ParseDiSEqC(*declared.diseqc);
  }
  // Tests whether --diseqc was given, not whether it holds a command, so "--diseqc help --repeat
  // 3" passes and the 3 has no effect. With both --repeat and --pause given, the sentence names
  // --repeat.
  if ((declared.repeat || declared.pause) && !declared.diseqc) {
    Refuse(std::string(declared.repeat ? "--repeat" : "--pause") + " goes with --diseqc");
  }
  // With --diseqc "E0 10 38 F0" --repeat 3 the count becomes 3 and the pause keeps its default.
  if (options.diseqc) {
    if (declared.repeat) options.diseqc->count = static_cast<std::int32_t>(*declared.repeat);
    if (declared.pause) options.diseqc->pauseMs = static_cast<std::int32_t>(*declared.pause);
  }
  // `declared.diseqc` is tested so that "--diseqc help" is refused here too, although it leaves
  // `options.diseqc` empty. A remote time above 0 means the option was given, as its least value
  // is 1. A lone --repeat or --pause has already been refused above.
  if (options.list && (options.device || !options.dll.empty() || declared.diseqc || options.remoteSeconds > 0 ||
                       !options.record.empty() || !options.timeline.empty())) {
    Refuse("--list takes no other option but --json");
  }
  return options;
}

std::string RecordingPath(const std::string& file, std::size_t tuner, bool severalTuners) {
  if (!severalTuners) return file;
  // The colon counts as a separator for names such as "C:probe.json", which have a drive but no
  // folder.
  const std::size_t name = file.find_last_of("\\/:");
  const std::size_t dot = file.rfind('.');
  // A dot counts only when it lies in the file's own name and not right behind the separator. In
  // "out\probe.json" the separator is at 3 and the dot at 9, so tuner 1 gets "out\probe-1.json".
  // In "runs.d\probe" the dot at 4 comes before the separator at 6, so the number goes to the end:
  // "runs.d\probe-1".
  const bool extension = dot != std::string::npos && (name == std::string::npos || dot > name + 1);
  const std::size_t at = extension ? dot : file.size();
  return file.substr(0, at) + "-" + std::to_string(tuner) + file.substr(at);
}

// Builds the declarations only to print them; nothing is parsed, so the help cannot drift from
// what ParseOptions accepts.
std::string UsageText() { return Declared().line.Help(); }

}  // namespace probe
