// bdaext-probe: runs the plug-in DLL against the machine's real BDA tuners as the host application
// would, and shows every request it makes of the tuner's driver with the driver's answers.
//   bdaext-probe [--list] [--device N] [--dll PATH] [--diseqc COMMAND [--repeat N] [--pause MS]]
//                [--remote SECONDS] [--record FILE] [--timeline FILE.html] [--json]
// Exit codes: 0 the plug-in drives the tuner (and took the command); 1 no tuner, or none it drives;
// 2 a bad command line, a DLL that cannot be loaded or lacks the exports, or a recording or page that
// cannot be written; 3 the plug-in drives the tuner but refused the command or did not give back every
// reference it took, or it crashed.
#include <platform/com_ptr.h>
#include <platform/platform.h>

#include <shellapi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
#include "output_writer.h"
#include "probe_session.h"
#include "probed_plugin.h"
#include "recording_file.h"
#include "tools/diseqc_words/diseqc_words.h"
#include "tools/host/plugin_library.h"
#include "tools/trace/host_events.h"
#include "tools/trace/trace.h"
#include "tuner_page.h"
#include "tuners.h"

namespace {

constexpr int kExitDriven = 0;
constexpr int kExitNotDriven = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitFaulty = 3;

// Ctrl+C (or a closed console) ends the listening to the remote, so that the instance is still
// destroyed and the receiver switched off, and no further tuner is probed.
HANDLE g_interrupt = nullptr;
HANDLE g_finished = nullptr;
constexpr DWORD kCloseGraceMs = 4000;

// The trace's lines go out through a thread of their own (output_writer.h): drained before the
// program writes on its own, and before a crash ends it.
probe::OutputWriter* g_output = nullptr;
constexpr std::chrono::milliseconds kCrashDrain{2000};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  SetEvent(g_interrupt);
  // For a closed console the process ends when this returns: give the cleanup its moment.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) WaitForSingleObject(g_finished, kCloseGraceMs);
  return TRUE;
}

// A crash inside the plug-in (or anywhere) ends the run with a sentence that says where, instead of
// the system's crash dialog; the output so far is flushed first.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  if (g_output != nullptr) g_output->Drain(kCrashDrain);
  std::fflush(stdout);
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  char module[MAX_PATH] = "an unknown module";
  HMODULE owner = nullptr;
  std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(record.ExceptionAddress), &owner) != FALSE &&
      GetModuleFileNameA(owner, module, sizeof(module)) != 0) {
    offset -= reinterpret_cast<std::uintptr_t>(owner);
  }
  std::fprintf(stderr, "bdaext-probe: the program crashed: exception 0x%08lX at %s+0x%llX\n",
               static_cast<unsigned long>(record.ExceptionCode), module, static_cast<unsigned long long>(offset));
  std::fflush(stderr);
  ExitProcess(kExitFaulty);
}

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(tools::Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

// How the run ends: the sentence and the exit code, on stdout for success and on stderr otherwise,
// and as the last JSON line.
int Finish(tools::Trace* trace, int code, const std::string& message) {
  if (trace != nullptr && trace->format() == tools::Trace::Format::Json) {
    trace->Line(message, {{"event", "result"}, {"exitCode", code}, {"message", message}});
  }
  if (g_output != nullptr) g_output->Drain();
  if (code == kExitDriven) {
    if (trace == nullptr || trace->format() == tools::Trace::Format::Text) std::printf("result: %s\n", message.c_str());
  } else {
    std::fprintf(stderr, "bdaext-probe: %s\n", message.c_str());
  }
  std::fflush(stdout);
  return code;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string TunerLabel(std::size_t index, const probe::Tuner& tuner) {
  return "tuner " + std::to_string(index) + " " + Quoted(tuner.name);
}

nlohmann::json TunerFields(std::size_t index, const probe::Tuner& tuner) {
  return {{"event", "tuner"}, {"index", index}, {"name", tuner.name}, {"path", tuner.path}};
}

const char* kNoTuner =
    "no tuner found: the system device enumerator lists no BDA network tuner on this machine "
    "(is the tuner connected and its driver installed?)";

int List(tools::Trace& trace) {
  std::vector<std::unique_ptr<probe::Tuner>> tuners;
  std::string error;
  if (!probe::FindTuners(tuners, error)) return Finish(&trace, kExitNotDriven, error);
  if (tuners.empty()) return Finish(&trace, kExitNotDriven, kNoTuner);
  for (std::size_t i = 0; i < tuners.size(); ++i) {
    const std::string path = tuners[i]->path.empty() ? "" : "  " + tuners[i]->path;
    trace.Line(TunerLabel(i, *tuners[i]) + path, TunerFields(i, *tuners[i]));
  }
  return Finish(&trace, kExitDriven,
                std::to_string(tuners.size()) + " BDA tuner" + (tuners.size() == 1 ? "" : "s") + " found");
}

struct Tally {
  std::vector<std::string> driven;  // labels
  std::vector<std::string> faulty;
  std::vector<std::string> unopened;
  std::size_t probed = 0;
};

int Probe(const probe::Options& options, tools::Trace& trace) {
  std::string error;
  const bool recording = !options.record.empty();
  if (recording && !probe::CheckRecordingFile(options.record, error)) return Finish(&trace, kExitBadInput, error);
  const bool drawing = !options.timeline.empty();
  if (drawing && !probe::CheckOutputFile(options.timeline, "the timeline", error)) {
    return Finish(&trace, kExitBadInput, error);
  }
  const std::string path = options.dll.empty() ? probe::PluginBesideProgram() : options.dll;
  std::unique_ptr<probe::ProbedPlugin> plugin = probe::ProbedPlugin::Load(path, error);
  if (!plugin) return Finish(&trace, kExitBadInput, error);
  probe::PluginFile pluginFile;
  if (recording) {
    pluginFile = probe::DescribePluginFile(plugin->path());
    if (pluginFile.sha256.empty()) return Finish(&trace, kExitBadInput, "cannot record: " + pluginFile.error);
  }

  trace.Start();
  trace.Line("# bdaext-probe: the plug-in " + plugin->path(),
             {{"event", "probe"}, {"dll", plugin->path()}, {"deviceControlTraced", plugin->deviceControlTraced()}});
  trace.Emit(tools::HostEvent("load", plugin->path() + " (LoadLibrary)"));
  if (!plugin->deviceControlTraced()) {
    tools::Event event;
    event.source = "probe";
    event.text = plugin->untraced() + ": requests on the filter's kernel handle are not traced";
    event.fields = {{"event", "untraced"}, {"reason", plugin->untraced()}};
    trace.Emit(std::move(event));
  }
  bdaext::BdaExtInfo info{};
  const bool gotInfo = plugin->exports().offlineInfo(nullptr, &info);
  trace.Emit(tools::InfoEvent("BdaExt_GetOfflineInfo", gotInfo, info));

  std::vector<std::unique_ptr<probe::Tuner>> tuners;
  if (!probe::FindTuners(tuners, error)) return Finish(&trace, kExitNotDriven, error);
  if (tuners.empty()) return Finish(&trace, kExitNotDriven, kNoTuner);
  if (options.device && static_cast<std::size_t>(*options.device) >= tuners.size()) {
    return Finish(&trace, kExitNotDriven,
                  "there is no tuner " + std::to_string(*options.device) + ": the machine has " +
                      std::to_string(tuners.size()) + " BDA tuner" + (tuners.size() == 1 ? "" : "s") +
                      ", numbered from 0 (bdaext-probe --list shows them)");
  }

  // Each tuner's recording and page files, checked before anything is sent to any tuner.
  const bool severalTuners = !options.device && tuners.size() > 1;
  auto recordingPath = [&](std::size_t tuner) { return probe::RecordingPath(options.record, tuner, severalTuners); };
  auto pagePath = [&](std::size_t tuner) {
    return drawing ? probe::RecordingPath(options.timeline, tuner, severalTuners) : std::string();
  };
  for (std::size_t i = 0; i < tuners.size(); ++i) {
    if (options.device && static_cast<std::size_t>(*options.device) != i) continue;
    if (recording && !probe::CheckRecordingFile(recordingPath(i), error)) return Finish(&trace, kExitBadInput, error);
    if (drawing && !probe::CheckOutputFile(pagePath(i), "the timeline", error)) {
      return Finish(&trace, kExitBadInput, error);
    }
  }

  probe::HostActions actions;
  actions.diseqc = options.diseqc;
  actions.remote = std::chrono::seconds(options.remoteSeconds);
  actions.interrupt = g_interrupt;
  Tally tally;
  for (std::size_t i = 0; i < tuners.size(); ++i) {
    if (options.device && static_cast<std::size_t>(*options.device) != i) continue;
    if (WaitForSingleObject(g_interrupt, 0) == WAIT_OBJECT_0) break;
    const probe::Tuner& tuner = *tuners[i];
    const std::string label = TunerLabel(i, tuner);
    probe::TunerPage page(trace, pagePath(i), "bdaext-probe: " + label);
    trace.Line("== " + label + (tuner.path.empty() ? "" : " " + tuner.path) + " ==", TunerFields(i, tuner));
    ++tally.probed;
    platform::ComPtr<IBaseFilter> filter;
    if (!probe::OpenTuner(tuner, filter, error)) {
      tally.unopened.push_back(label);
      trace.Line("verdict: " + label + ": " + error + ".",
                 {{"event", "verdict"}, {"tuner", label}, {"drives", false}, {"reasons", {error}}});
      if (!page.Write(error)) return Finish(&trace, kExitBadInput, error);
      continue;
    }
    probe::TunerResult result = probe::ProbeTuner(*plugin, filter.get(), actions, label, trace);
    if (!page.Write(error)) return Finish(&trace, kExitBadInput, error);
    if (drawing) trace.Line("timeline: " + pagePath(i), {{"event", "timeline"}, {"file", pagePath(i)}});
    if (recording) {
      const tools::Recording made = probe::FinishRecording(std::move(result.recording), {gotInfo, info}, pluginFile,
                                                           label, tuner.name, tuner.path);
      if (!probe::WriteRecordingFile(recordingPath(i), made, error)) {
        return Finish(&trace, kExitBadInput, error);
      }
      trace.Line("recording: " + recordingPath(i), {{"event", "recording"}, {"file", recordingPath(i)}});
    }
    if (result.driven) tally.driven.push_back(label);
    if (result.driven && (result.diseqcAccepted == false || !result.referencesBack())) tally.faulty.push_back(label);
    if (!result.driven && !result.referencesBack()) tally.faulty.push_back(label);
  }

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
  return Finish(&trace, kExitDriven, "the plug-in drives " + names(tally.driven));
}

}  // namespace

int main() {
  std::string error;
  const std::optional<probe::Options> options = probe::ParseOptions(Arguments(), error);
  if (!options) {
    // A command that cannot be sent is best answered with the commands there are.
    const bool command = error.rfind("--diseqc \"", 0) == 0;
    std::fprintf(stderr, "bdaext-probe: %s (bdaext-probe %s)\n", error.c_str(),
                 command ? "--diseqc help lists the commands" : "--help shows the options");
    return kExitBadInput;
  }
  if (options->help) {
    std::fputs(probe::UsageText(), stdout);
    return kExitDriven;
  }
  if (options->diseqcHelp) {
    std::fputs(tools::DiSEqCHelp().c_str(), stdout);
    return kExitDriven;
  }

  SetUnhandledExceptionFilter(&OnCrash);
  // Modules are never looked for in the current folder; the plug-in is loaded by its full path.
  SetDllDirectoryW(L"");
  g_interrupt = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
  // A host's thread: single-threaded apartment; the plug-in's worker calls the filter from its own.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int code = kExitNotDriven;
  {
    probe::OutputWriter output(stdout);
    g_output = &output;
    tools::Trace trace(output.Sink(), options->json ? tools::Trace::Format::Json : tools::Trace::Format::Text);
    if (FAILED(com)) {
      code = Finish(&trace, kExitNotDriven, "cannot start COM (" + tools::ResultName(com) + ")");
    } else {
      code = options->list ? List(trace) : Probe(*options, trace);
    }
    g_output = nullptr;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  SetEvent(g_finished);
  return code;
}
