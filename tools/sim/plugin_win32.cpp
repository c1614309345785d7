// The Windows build: the plug-in is BdaExtOrlisk.dll (or the DLL --dll names), loaded with LoadLibrary
// and reached through its exports by name; it stays loaded for the life of the program.
#include "plugin.h"
#include "tools/plugin_loader/plugin_library.h"

namespace sim {

plugin_loader::PluginExports LoadPlugin(const std::string& path) {
  plugin_loader::PluginLibrary library =
      plugin_loader::LoadPluginLibrary(path.empty() ? plugin_loader::PluginBesideProgram() : path).Take();
  // The trace's first line names the plug-in as the command line did, the folder of the default left out.
  library.exports.origin = (path.empty() ? std::string(plugin_loader::kPluginFileName) : path) + " (LoadLibrary)";
  return library.exports;
}

}  // namespace sim
