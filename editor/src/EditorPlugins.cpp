/*
 * Loads the plug-in bundles of a folder and plays an automation entry point. RunEditor constructs
 * the object first, then asks for the entry and keeps the object alive while the entry plays.
 */
#include "editor/EditorPlugins.h"

#include <algorithm>
#include <filesystem>

#include "host/ActionDescriptor.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "editor/EditorHost.h"
#include "editor/EditorRun.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace kveditor {

namespace {

} // namespace

EditorPlugins::EditorPlugins(const std::string& folder)
{
    std::vector<std::string> bundles;
    std::error_code ignored;
    // With the error code, a folder that cannot be opened gives no bundles instead of an
    // exception.
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = item.path().filename().string();
        // rfind with position 0 is a prefix test, so bundles whose names start this way are left
        // out.
        if (item.path().extension() == ".plugin" && name.rfind("Kestrovane2Aperture", 0) != 0)
            bundles.push_back(item.path().string());
    }
    // Directory order is unspecified; sorting makes the load order repeatable.
    std::sort(bundles.begin(), bundles.end());
    for (const std::string& bundle : bundles)
        plugins_.push_back(std::make_unique<PSPlugin>(bundle.c_str()));
}

EditorPlugins::~EditorPlugins() = default;

PSEntryPoint* EditorPlugins::AutomationEntry()
{
    return PSEntryPoint::FindFirst([](const PSEntryPoint& entry) {
        return entry.kind == kPSAutomationKind && entry.scope == kKestrovaneAutomationScope;
    });
}

int32_t EditorPlugins::PlayAutomation(EditorHost& host, PSEntryPoint& entry, int32_t dialogMode,
                                      const std::string& preset)
{
    PIActionDescriptor given = nullptr;
    if (!preset.empty())
        given = new PIActionDescriptorRecord{{MakeStringItem(kKeyPath, preset)}};
    PIActionParameters parameters{dialogMode, 0, given};
    PSActionsPlugInMessage message{};
    message.d.checksum = static_cast<int32_t>(kSPMessageDataChecksum);
    message.d.self = reinterpret_cast<SPPluginRef>(&entry);
    message.d.basic = host.BasicSuite();
    message.actionParameters = &parameters;
    int32_t result = entry.CallAutomationPlugin(kSPAccessCaller, kSPAccessReloadSelector, &message);
    // The entry is played only after a reload that returned 0. The unload then follows even a
    // failed play, and its own result is dropped so that the play's is returned.
    if (result == 0) {
        result = entry.CallAutomationPlugin(kPSPhotoshopCaller, kPSDoIt, &message);
        entry.CallAutomationPlugin(kSPAccessCaller, kSPAccessUnloadSelector, &message);
    }
    // Deletes what the parameters hold now rather than `given`, so a pointer replaced through the
    // message is the one released. Null is fine here.
    delete parameters.descriptor;
    return result;
}

} // namespace kveditor
