// One poll of the remote worker, with its dispatch, reached from outside the plug-in: the benchmark
// that times a poll alone and the fuzzer that serves one report to each poll come in here, the one
// friend of the plug-in's class. The plug-in itself never includes this, and the DLL exports nothing
// more for it.
#pragma once

#include "plugin/ext_api_orlisk.h"

namespace bdaext {

class RemotePollSeam {
 public:
  // The pin road worker's state, kept across polls as the worker keeps it.
  using PinRemoteState = CExtApiOrlisk::PinRemoteState;

  static void PollPinSetOnce(CExtApiOrlisk& instance, REFGUID set, PinRemoteState& state) {
    instance.PollRemotePinSetOnce(set, state);
  }
  static void PollFilterOnce(CExtApiOrlisk& instance) { instance.PollRemoteFilterOnce(); }
};

}  // namespace bdaext
