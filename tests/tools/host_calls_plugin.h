// A plug-in for the tests of the host's calls: its three exports and an instance, each call told
// in order into one list with the trace's lines and the records, and each taking time on the
// test's clock, so that a call's record shows when the host made it.
#pragma once

#include <platform/platform.h>

#include <string>
#include <vector>

#include "plugin/host_interface.h"

namespace host_calls_plugin {

// Everything that happens, in order: the plug-in's calls ("plugin ..."), the trace's lines, the
// records ("record ..."), the caller's steps around a call.
inline std::vector<std::string> g_happened;
inline double g_nowMs = 0;
// How long the plug-in holds each call, on the test's clock.
inline constexpr double kCallMs = 5;

// The instance: answers GetInfo with a record of its own and SendDiSEqC as the plug-in does,
// turning a committed command's framing 0xE0 into 0xE1 in the host's record; other operations
// are never called by the host.
class FakeInstance final : public bdaext::IBdaExtInterface {
 public:
  bool GetInfo(bdaext::BdaExtInfo* info) override {
    g_happened.push_back("plugin GetInfo");
    g_nowMs += kCallMs;
    *info = bdaext::kPluginInfo;
    return getInfo;
  }
  bool SendDiSEqC(bdaext::DiSEqCCommand* command) override {
    g_happened.push_back("plugin SendDiSEqC length " + std::to_string(command->length) + " count " +
                         std::to_string(command->count) + " pause " + std::to_string(command->pauseMs));
    g_nowMs += kCallMs;
    if (command->message[0] == 0xE0) command->message[0] = 0xE1;
    return sendDiSEqC;
  }
  void Operation2() override {}
  void Operation3() override {}
  void Operation4() override {}
  bool Operation5() override { return false; }
  bool Operation7() override { return false; }
  bool Operation8() override { return false; }
  bool Operation9() override { return false; }
  bool Operation10() override { return false; }
  bool Operation11() override { return false; }
  bool Operation12() override { return false; }
  void Operation13() override {}
  bool Operation14() override { return false; }
  bool Operation15() override { return false; }
  bool Operation16() override { return false; }
  bool Operation17() override { return false; }
  void* ScalarDeletingDestructor(unsigned int) override { return this; }

  bool getInfo = true;
  bool sendDiSEqC = true;
};

inline FakeInstance* g_instance = nullptr;
inline bool g_refuse = false;  // BdaExt_CreateInstance2 returns null
inline bool g_offlineInfo = true;

inline bdaext::IBdaExtInterface* Create(bdaext::IBdaExtCallback* callback, void*, IBaseFilter*) {
  g_happened.push_back(std::string("plugin create") + (callback != nullptr ? "" : " without callback"));
  g_nowMs += kCallMs;
  return g_refuse ? nullptr : g_instance;
}

inline void Destroy(bdaext::IBdaExtInterface* instance) {
  g_happened.push_back(std::string("plugin destroy") + (instance == g_instance ? "" : " of another"));
  g_nowMs += kCallMs;
}

inline bool OfflineInfo(void*, bdaext::BdaExtInfo* info) {
  g_happened.push_back("plugin offlineInfo");
  g_nowMs += kCallMs;
  *info = bdaext::kPluginInfo;
  return g_offlineInfo;
}

class NoCallback final : public bdaext::IBdaExtCallback {
 public:
  void OnCommand(const char*) override {}
};

}  // namespace host_calls_plugin
