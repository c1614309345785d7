// The plug-in's three exports as the tools call them, and where the plug-in came from.
#pragma once

#include <platform/platform.h>

#include <string>

#include "plugin/host_interface.h"

namespace plugin_loader {

// The plug-in's file name, as the build names the DLL: what a tool loads when given no other.
inline constexpr const char* kPluginFileName = BDAEXT_PLUGIN_FILE_NAME;

using CreateInstanceFn = bdaext::IBdaExtInterface* (*)(bdaext::IBdaExtCallback* callback, void* reserved,
                                                       IBaseFilter* filter);
using DestroyInstanceFn = void (*)(bdaext::IBdaExtInterface* instance);
using GetOfflineInfoFn = bool (*)(void* reserved, bdaext::BdaExtInfo* info);

struct PluginExports {
  CreateInstanceFn create = nullptr;
  DestroyInstanceFn destroy = nullptr;
  GetOfflineInfoFn offlineInfo = nullptr;
  std::string origin;  // where the plug-in came from, for the trace's first line
};

}  // namespace plugin_loader
