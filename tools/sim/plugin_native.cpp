// The native build: the plug-in is linked in.
#include "plugin.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/plugin_loader/linked_plugin.h"

namespace sim {

plugin_loader::PluginExports LoadPlugin(const std::string& path) {
  if (!path.empty()) {
    throw tools::ToolError(tools::kExitBadInput,
                           "this build links the plug-in in and loads no other (--dll works in the Windows build)");
  }
  return plugin_loader::LinkedPlugin();
}

}  // namespace sim
