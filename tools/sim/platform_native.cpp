// The native build: the plug-in is linked in, and a device handle is the native layer's hook.
#include <platform/native_hooks.h>

#include "kernel_patch.h"
#include "platform_access.h"
#include "plugin/exports.h"

namespace sim {

struct DeviceHandle::Device final : native::KsDevice {
  Device(DeviceFn function, void* functionContext) : fn(function), context(functionContext) {}
  HRESULT DeviceControl(ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                        ULONG* bytesReturned) override {
    return fn(context, ioControl, in, inLength, out, outLength, bytesReturned);
  }
  DeviceFn fn;
  void* context;
};

DeviceHandle::DeviceHandle(DeviceFn fn, void* context)
    : device_(new Device(fn, context)), handle_(native::OpenKsDevice(device_)) {}

DeviceHandle::~DeviceHandle() {
  CloseHandle(handle_);
  delete device_;
}

bool PluginPathSupported() { return false; }

std::optional<PluginExports> LoadPlugin(const std::string& path, std::string& error) {
  if (!path.empty()) {
    error = "this build links the plug-in in and loads no other (--dll works in the Windows build)";
    return std::nullopt;
  }
  return PluginExports{&BdaExt_CreateInstance2, &BdaExt_DestroyInstance, &BdaExt_GetOfflineInfo,
                       "the plug-in linked in (native build)"};
}

}  // namespace sim

namespace sim {
namespace {

class NativeKernelPatch final : public KernelPatch {
 public:
  explicit NativeKernelPatch(const platform::KernelFunctions& functions) { native::SetKernelFunctions(&functions); }
  ~NativeKernelPatch() override { native::SetKernelFunctions(nullptr); }
};

}  // namespace

std::unique_ptr<KernelPatch> PatchKernel(const platform::KernelFunctions& functions, platform::KernelFunctions& own,
                                         std::string& /*error*/) {
  own = native::OwnKernelFunctions();
  return std::make_unique<NativeKernelPatch>(functions);
}

}  // namespace sim

// A crash: the sentence, written with nothing but write(2) (a signal handler may call little else),
// then the signal's own end. Under AddressSanitizer its report ends the process instead, through the
// death callback.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace sim {
namespace {

char g_crashSentence[1024];
std::atomic<std::size_t> g_crashLength{0};

void WriteCrashSentence() {
  const std::size_t length = g_crashLength.load();
  if (length == 0) return;
  ssize_t written = write(STDERR_FILENO, g_crashSentence, length);
  (void)written;
}

void OnCrash(int signal) {
  WriteCrashSentence();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

void SetCrashSentence(const std::string& sentence) {
  static const bool installed = [] {
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
      struct sigaction action {};
      action.sa_handler = &OnCrash;
      sigemptyset(&action.sa_mask);
      // The handler runs on the stack the crash left; SA_RESETHAND keeps a second crash from looping.
      action.sa_flags = SA_RESETHAND;
      sigaction(signal, &action, nullptr);
    }
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&WriteCrashSentence);
    return true;
  }();
  (void)installed;
  g_crashLength.store(0);
  const std::size_t length = std::min(sentence.size(), sizeof(g_crashSentence) - 1);
  std::memcpy(g_crashSentence, sentence.data(), length);
  g_crashSentence[length] = '\n';
  g_crashLength.store(sentence.empty() ? 0 : length + 1);
}

}  // namespace sim
