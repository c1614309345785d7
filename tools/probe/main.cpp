// bdaext-probe: runs the plug-in DLL against the machine's real BDA tuners as the host application
// would, and shows every request it makes of the tuner's driver with the driver's answers.
//   bdaext-probe [--list] [--device N] [--dll PATH] [--diseqc COMMAND [--repeat N] [--pause MS]]
//                [--remote SECONDS] [--record FILE] [--timeline FILE.html] [--json]
// Its options are declared in options.cpp, its exit codes in tools/command_line/exit_codes.h; every
// failure reaches Main() as a ToolError and leaves as one sentence on stderr with its code, and the
// process ends in tools::EndProcess (tools/command_line/process_end.h).
#include <platform/com_ptr.h>
#include <platform/platform.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "options.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/process_end.h"
#include "tools/command_line/tool_error.h"
#include "tools/crash_report/crash_report.h"
#include "tools/diseqc_words/diseqc_words.h"
#include "tools/files/files.h"
#include "tools/files/interruption.h"
#include "tools/host_calls/host_events.h"
#include "tools/plugin_loader/plugin_library.h"
#include "tools/probe_capture/recording_file.h"
#include "tools/probe_hooks/probed_plugin.h"
#include "tools/probe_output/output_writer.h"
#include "tools/probe_run/probe_session.h"
#include "tools/probe_run/tuner_page.h"
#include "tools/probe_run/tuners.h"
#include "tools/system_text/standard_output.h"
#include "tools/system_text/terminal_text.h"
#include "tools/trace/trace.h"

namespace {

using probe_capture::OfflineInfo;
using probe_capture::PluginFile;
using probe_hooks::ProbedPlugin;
using probe_run::Tuner;
using tools::kExitBadInput;
using tools::kExitFaulty;
using tools::kExitNotDriven;
using tools::kExitSuccess;
using tools::ProgramSentence;
using tools::ToolError;

std::string Crashed() { return ProgramSentence("the program crashed"); }

// Ctrl+C (or a closed console) ends the listening to the remote, so that the instance is still
// destroyed and the receiver switched off, and no further tuner is probed.
HANDLE g_interrupt = nullptr;
HANDLE g_finished = nullptr;
constexpr DWORD kCloseGraceMs = 4000;

// The trace's lines go out through a thread of their own (tools/probe_output/): drained before the
// program writes on its own, and before a crash's sentence.
probe_output::OutputWriter* g_output = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  // A file being written is abandoned, and none is written after: the run ends with kExitInterrupted.
  tools::MarkInterrupted();
  SetEvent(g_interrupt);
  // For a closed console the process ends when this returns: give the cleanup its moment.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) WaitForSingleObject(g_finished, kCloseGraceMs);
  return TRUE;
}

// How the run ends: the sentence and the exit code, on stdout for success and on stderr otherwise
// (after the output's failure, if it failed), and as the last JSON line.
int Finish(tools::Trace* trace, int code, const std::string& message) {
  if (trace != nullptr && trace->format() == tools::Trace::Format::Json) {
    trace->Line(message, {{"event", "result"}, {"exitCode", code}, {"message", message}});
  }
  if (g_output != nullptr) g_output->Drain();
  if (code == kExitSuccess && (trace == nullptr || trace->format() == tools::Trace::Format::Text)) {
    tools::WriteLine(stdout, "result: " + message);
  }
  return tools::FinishOutput(code, code == kExitSuccess ? "" : message, "the trace");
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string TunerLabel(std::size_t index, const Tuner& tuner) {
  return "tuner " + std::to_string(index) + " " + Quoted(tuner.name);
}

nlohmann::json TunerFields(std::size_t index, const Tuner& tuner) {
  return {{"event", "tuner"}, {"index", index}, {"name", tuner.name}, {"path", tuner.path}};
}

const char* kNoTuner =
    "no tuner found: the system device enumerator lists no BDA network tuner on this machine "
    "(is the tuner connected and its driver installed?)";

int List(tools::Trace& trace) {
  const probe_run::Tuners tuners = probe_run::FindTuners().Take();
  if (tuners.empty()) throw ToolError(kExitNotDriven, kNoTuner);
  for (std::size_t i = 0; i < tuners.size(); ++i) {
    const std::string path = tuners[i]->path.empty() ? "" : "  " + tuners[i]->path;
    trace.Line(TunerLabel(i, *tuners[i]) + path, TunerFields(i, *tuners[i]));
  }
  return Finish(&trace, kExitSuccess,
                std::to_string(tuners.size()) + " BDA tuner" + (tuners.size() == 1 ? "" : "s") + " found");
}

struct Tally {
  std::vector<std::string> driven;  // labels
  std::vector<std::string> faulty;
  std::vector<std::string> unopened;
  std::size_t probed = 0;
};

// The files a run writes, refused before anything is loaded or sent when one of them is a file the
// run reads or another it writes.
void CheckOutputs(const probe::Options& options, const std::string& dll) {
  const bool both = !options.record.empty() && !options.timeline.empty();
  if (both && tools::SameFile(options.record, options.timeline)) {
    throw ToolError(kExitBadInput,
                    "--record and --timeline name the same file " + options.timeline + ": give each its own name");
  }
  for (const std::string* output : {&options.record, &options.timeline}) {
    if (!output->empty() && tools::SameFile(*output, dll)) {
      throw ToolError(kExitBadInput, (output == &options.record ? "--record " : "--timeline ") + *output +
                                         " is the plug-in DLL the probe loads: give the file another name");
    }
  }
  if (!options.record.empty()) tools::CheckOutputFile(options.record, probe_capture::kRecordingFile);
  if (!options.timeline.empty()) tools::CheckOutputFile(options.timeline, probe_run::kPageFile);
}

// What an interrupted tuner leaves: no file of its own, and the files at those names as they were.
std::string Unwritten(const std::string& recording, const std::string& page) {
  std::string said;
  if (!recording.empty()) said = "no recording was written" + tools::KeptNote(recording);
  if (!page.empty()) said += (said.empty() ? "" : ", and ") + std::string("no timeline page") + tools::KeptNote(page);
  return said.empty() ? said : ": " + said;
}

// The plug-in as the trace names it: its file's name, not the folder it is in (the user's own).
std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The plug-in as the probe loads it, checked with the files the run writes before anything is loaded,
// and its file described for a recording's origin.
std::unique_ptr<ProbedPlugin> LoadPlugin(const probe::Options& options, PluginFile& pluginFile) {
  const std::string path = options.dll.empty() ? plugin_loader::PluginBesideProgram() : options.dll;
  CheckOutputs(options, path);
  std::unique_ptr<ProbedPlugin> plugin = ProbedPlugin::Load(path).Take();
  if (!options.record.empty()) {
    tools::Result<PluginFile> described = probe_capture::DescribePluginFile(plugin->path());
    if (!described)
      throw ToolError(described.error().code(), "cannot record: " + std::string(described.error().what()));
    pluginFile = std::move(*described);
  }
  return plugin;
}

// The trace's start: the plug-in loaded, what of its requests cannot be traced, and its record as
// BdaExt_GetOfflineInfo gives it before any tuner, which each recording begins with.
OfflineInfo StartTrace(const ProbedPlugin& plugin, const probe::Options& options, tools::Trace& trace) {
  // A crash from here on writes no page, and leaves the file at the page's name as it was.
  if (!options.timeline.empty()) {
    crash_report::Set(Crashed(), "; no timeline page was written" + tools::KeptNote(options.timeline));
  }
  trace.Start();
  const std::string name = FileName(plugin.path());
  trace.Line("# " + ProgramSentence("the plug-in " + name),
             {{"event", "probe"}, {"dll", name}, {"deviceControlTraced", plugin.deviceControlTraced()}});
  trace.Emit(tools::HostEvent("load", name + " (LoadLibrary)"));
  if (!plugin.deviceControlTraced()) {
    tools::Event event;
    event.source = "probe";
    event.text = plugin.untraced() + ": requests on the filter's kernel handle are not traced";
    event.fields = {{"event", "untraced"}, {"reason", plugin.untraced()}};
    trace.Emit(std::move(event));
  }
  OfflineInfo offline;
  offline.result = plugin.exports().offlineInfo(nullptr, &offline.info);
  trace.Emit(tools::InfoEvent("BdaExt_GetOfflineInfo", offline.result, offline.info));
  return offline;
}

// The machine's tuners, of which --device must name one.
probe_run::Tuners TunersToProbe(const probe::Options& options) {
  probe_run::Tuners tuners = probe_run::FindTuners().Take();
  if (tuners.empty()) throw ToolError(kExitNotDriven, kNoTuner);
  if (options.device && static_cast<std::size_t>(*options.device) >= tuners.size()) {
    throw ToolError(kExitNotDriven, "there is no tuner " + std::to_string(*options.device) + ": the machine has " +
                                        std::to_string(tuners.size()) + " BDA tuner" + (tuners.size() == 1 ? "" : "s") +
                                        ", numbered from 0 (bdaext-probe --list shows them)");
  }
  return tuners;
}

// What a run of the probe goes through each tuner with, and what it found so far.
struct Probing {
  const probe::Options& options;
  const ProbedPlugin& plugin;
  const PluginFile& pluginFile;
  OfflineInfo offline;
  bool severalTuners = false;  // each tuner's files have its number in their names
  probe_run::HostActions actions;
  tools::Trace& trace;
  Tally tally;

  bool Selected(std::size_t tuner) const {
    return !options.device || static_cast<std::size_t>(*options.device) == tuner;
  }
  bool recording() const { return !options.record.empty(); }
  bool drawing() const { return !options.timeline.empty(); }
  std::string RecordingPath(std::size_t tuner) const {
    return probe::RecordingPath(options.record, tuner, severalTuners);
  }
  std::string PagePath(std::size_t tuner) const {
    return drawing() ? probe::RecordingPath(options.timeline, tuner, severalTuners) : std::string();
  }
};

// One tuner probed, its page and recording written, and what the plug-in did with it counted.
void ProbeOne(Probing& probing, std::size_t i, const Tuner& tuner) {
  tools::Trace& trace = probing.trace;
  Tally& tally = probing.tally;
  const std::string label = TunerLabel(i, tuner);
  if (tools::Interrupted()) throw ToolError(tools::kExitInterrupted, "interrupted before " + label + " was probed");
  if (probing.drawing() && probing.severalTuners) {
    crash_report::Set(Crashed(), "; no timeline page was written for " + label + tools::KeptNote(probing.PagePath(i)));
  }
  probe_run::TunerPage page(trace, probing.PagePath(i), ProgramSentence(label));
  trace.Line("== " + label + (tuner.path.empty() ? "" : " " + tuner.path) + " ==", TunerFields(i, tuner));
  ++tally.probed;
  platform::ComPtr<IBaseFilter> filter;
  if (const std::optional<ToolError> unopened = probe_run::OpenTuner(tuner, filter)) {
    const std::string error = unopened->what();
    tally.unopened.push_back(label);
    trace.Line("verdict: " + label + ": " + error + ".",
               {{"event", "verdict"}, {"tuner", label}, {"drives", false}, {"reasons", {error}}});
    page.Write();
    return;
  }
  probe_verdict::TunerResult result =
      probe_run::ProbeTuner(probing.plugin, filter.get(), probing.actions, label, trace);
  // Ended early by Ctrl-C: the instance is destroyed, and what was recorded so far is not a file.
  if (tools::Interrupted()) {
    throw ToolError(tools::kExitInterrupted,
                    "interrupted while probing " + label +
                        Unwritten(probing.recording() ? probing.RecordingPath(i) : "", probing.PagePath(i)));
  }
  page.Write();
  if (probing.drawing())
    trace.Line("timeline: " + probing.PagePath(i), {{"event", "timeline"}, {"file", probing.PagePath(i)}});
  if (probing.recording()) {
    const tools::Recording made = probe_capture::FinishRecording(std::move(result.recording), probing.offline,
                                                                 probing.pluginFile, label, tuner.name, tuner.path);
    probe_capture::WriteRecordingFile(probing.RecordingPath(i), made);
    trace.Line("recording: " + probing.RecordingPath(i), {{"event", "recording"}, {"file", probing.RecordingPath(i)}});
  }
  if (result.driven) tally.driven.push_back(label);
  if (result.driven && (result.diseqcAccepted == false || !result.referencesBack())) tally.faulty.push_back(label);
  if (!result.driven && !result.referencesBack()) tally.faulty.push_back(label);
}

// The run's last sentence and code, from what the plug-in did with each tuner.
int Conclude(const Tally& tally, tools::Trace& trace) {
  auto names = [](const std::vector<std::string>& labels) {
    std::string joined;
    for (const std::string& label : labels) joined += (joined.empty() ? "" : ", ") + label;
    return joined;
  };
  if (!tally.faulty.empty()) {
    return Finish(&trace, kExitFaulty, "the plug-in misbehaved on " + names(tally.faulty) + " (see its verdict above)");
  }
  if (tally.driven.empty() && !tally.unopened.empty() && tally.unopened.size() == tally.probed) {
    return Finish(&trace, kExitNotDriven, "could not open " + names(tally.unopened) + " (see above)");
  }
  if (tally.driven.empty()) {
    return Finish(&trace, kExitNotDriven,
                  tally.probed == 1 ? "the plug-in does not drive this tuner (see the verdict above)"
                                    : "the plug-in drives none of the " + std::to_string(tally.probed) + " tuners");
  }
  return Finish(&trace, kExitSuccess, "the plug-in drives " + names(tally.driven));
}

int Probe(const probe::Options& options, tools::Trace& trace) {
  PluginFile pluginFile;
  const std::unique_ptr<ProbedPlugin> plugin = LoadPlugin(options, pluginFile);
  const OfflineInfo offline = StartTrace(*plugin, options, trace);
  const probe_run::Tuners tuners = TunersToProbe(options);
  Probing probing{options, *plugin, pluginFile, offline, !options.device && tuners.size() > 1, {}, trace, {}};
  // Each tuner's recording and page files, checked before anything is sent to any tuner.
  for (std::size_t i = 0; i < tuners.size(); ++i) {
    if (!probing.Selected(i)) continue;
    if (probing.recording()) tools::CheckOutputFile(probing.RecordingPath(i), probe_capture::kRecordingFile);
    if (probing.drawing()) tools::CheckOutputFile(probing.PagePath(i), probe_run::kPageFile);
  }
  probing.actions.diseqc = options.diseqc;
  probing.actions.remote = std::chrono::seconds(options.remoteSeconds);
  probing.actions.interrupt = g_interrupt;
  for (std::size_t i = 0; i < tuners.size(); ++i) {
    if (probing.Selected(i)) ProbeOne(probing, i, *tuners[i]);
  }
  return Conclude(probing.tally, trace);
}

// The program's run from its arguments to its code.
int Main(int argc, char** argv) {
  tools::PrepareStandardStreams();
  tools::NameProgram(probe::kProgramName);
  probe::Options parsed;
  try {
    parsed = probe::ParseOptions(tools::ProgramArguments(argc, argv));
  } catch (const ToolError& error) {
    // A command that cannot be sent is best answered with the commands there are.
    const bool command = std::string(error.what()).rfind("--diseqc \"", 0) == 0;
    tools::SayError(std::string(error.what()) + " (" + probe::kProgramName + " " +
                    (command ? "--diseqc help lists the commands" : "--help shows the options") + ")");
    return error.code();
  }
  const probe::Options& options = parsed;
  if (options.help) {
    tools::WriteText(stdout, probe::UsageText());
    return tools::FinishOutput(kExitSuccess, "", "the help");
  }
  if (options.version) {
    tools::WriteLine(stdout, std::string(probe::kProgramName) + " " + tools::ToolsVersion());
    return tools::FinishOutput(kExitSuccess, "", "the version");
  }
  if (options.diseqcHelp) {
    tools::WriteText(stdout, tools::DiSEqCHelp());
    return tools::FinishOutput(kExitSuccess, "", "the commands");
  }

  crash_report::Set(Crashed());
  // Modules are never looked for in the current folder; the plug-in is loaded by its full path.
  SetDllDirectoryW(L"");
  g_interrupt = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
  // A host's thread: single-threaded apartment; the plug-in's worker calls the filter from its own.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int code = kExitNotDriven;
  {
    probe_output::OutputWriter output(stdout);
    const probe_output::CrashDrain drained(output);
    g_output = &output;
    tools::Trace trace(output.Sink(), options.json ? tools::Trace::Format::Json : tools::Trace::Format::Text);
    try {
      if (FAILED(com)) throw ToolError(kExitNotDriven, "cannot start COM (" + tools::ResultName(com) + ")");
      code = options.list ? List(trace) : Probe(options, trace);
    } catch (const ToolError& error) {
      code = Finish(&trace, error.code(), error.what());
    } catch (const std::bad_alloc&) {
      code = Finish(&trace, kExitBadInput, "not enough memory");
    } catch (const std::system_error& error) {
      // As in the simulator: the standard library's own failure ends the run here.
      code = Finish(&trace, kExitBadInput, tools::SystemRefusal(error));
    }
    g_output = nullptr;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  SetEvent(g_finished);
  return code;
}

}  // namespace

int main(int argc, char** argv) { tools::EndProcess(Main(argc, argv)); }
