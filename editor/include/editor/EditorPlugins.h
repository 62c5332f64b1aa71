#pragma once
// The image editor's plug-in bundles of a folder, loaded for the object's life, and the automation
// plug-in's menu item played as the editor plays it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PSEntryPoint;
class PSPlugin;

namespace kveditor {

class EditorHost;

class EditorPlugins {
public:
    // The bundles of the folder in name order; the emulated host's builds of the same plug-ins
    // answer the same events and are not the editor's.
    explicit EditorPlugins(const std::string& folder);
    ~EditorPlugins();
    EditorPlugins(const EditorPlugins&) = delete;
    EditorPlugins& operator=(const EditorPlugins&) = delete;

    // The Kestrovane 2 automation entry among the loaded ones; null when there is none.
    static PSEntryPoint* AutomationEntry();

    // Reload, Do It, Unload, with the dialog mode (plugInDialogDisplay or plugInDialogSilent) and,
    // when not empty, the preset path as the given descriptor. The plug-in's result.
    static int32_t PlayAutomation(EditorHost& host, PSEntryPoint& entry, int32_t dialogMode,
                                  const std::string& preset = {});

private:
    std::vector<std::unique_ptr<PSPlugin>> plugins_;
};

} // namespace kveditor
