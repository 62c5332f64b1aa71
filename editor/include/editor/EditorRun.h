#pragma once
// One `kveditor run`: the image becomes a document's background and each layer file a layer above
// it, the plug-in bundles of a folder are loaded, the automation plug-in's menu item runs as the
// editor runs it ("Do It"), and the flattened document is written to the output file. Main thread
// only.

#include <string>

#include "editor/EditorRunOptions.h"

namespace kveditor {

// The scope under which the automation plug-in's menu item and the conduit's event reach it.
inline constexpr const char* kKestrovaneAutomationScope = "com.lumakworks.Kestrovane2";

// 0, or 1 with the reason in `error`; the output is then not written, the image never is.
int RunEditor(const EditorRunOptions& options, const std::string& pluginFolder, std::string& error);

} // namespace kveditor
