#include "editor/EditorRun.h"

#include "shared/LumakErrors.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "aperture/ActionDescriptor.h"
#include "aperture/PSEntryPoint.h"
#include "aperture/PSPlugin.h"
#include "editor/EditorHost.h"
#include "editor/EditorImageFile.h"
#include "platform/HostApplication.h"
#include "platform/ModifierKeys.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"

namespace kveditor {

namespace {

constexpr DescriptorKeyID kKeyPath = PI_FOURCC('P', 'a', 't', 'h');

int Fail(std::string& error, std::string reason)
{
    error = std::move(reason);
    return 1;
}

// The image editor's bundles of the folder, in name order; the emulated host's builds of the same
// plug-ins answer the same events and are not the editor's.
std::vector<std::unique_ptr<PSPlugin>> LoadPlugins(const std::string& folder)
{
    std::vector<std::string> bundles;
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = item.path().filename().string();
        if (item.path().extension() == ".plugin" && name.rfind("Kestrovane2Aperture", 0) != 0)
            bundles.push_back(item.path().string());
    }
    std::sort(bundles.begin(), bundles.end());
    std::vector<std::unique_ptr<PSPlugin>> plugins;
    for (const std::string& bundle : bundles)
        plugins.push_back(std::make_unique<PSPlugin>(bundle.c_str()));
    return plugins;
}

PSEntryPoint* AutomationEntry()
{
    return PSEntryPoint::FindFirst([](const PSEntryPoint& entry) {
        return entry.kind == kPSAutomationKind && entry.scope == kKestrovaneAutomationScope;
    });
}

// Plays the menu item: Reload, Do It, Unload, as the editor calls an automation plug-in.
int32_t PlayMenuItem(EditorHost& host, PSEntryPoint& entry, const EditorRunOptions& options)
{
    PIActionDescriptor given = nullptr;
    if (!options.preset.empty())
        given = new PIActionDescriptorRecord{{MakeStringItem(kKeyPath, options.preset)}};
    PIActionParameters parameters{options.silent ? plugInDialogSilent : plugInDialogDisplay, 0, given};
    PSActionsPlugInMessage message{};
    message.d.checksum = static_cast<int32_t>(kSPMessageDataChecksum);
    message.d.self = reinterpret_cast<SPPluginRef>(&entry);
    message.d.basic = host.BasicSuite();
    message.actionParameters = &parameters;
    int32_t result = entry.CallAutomationPlugin(kSPAccessCaller, kSPAccessReloadSelector, &message);
    if (result == 0) {
        result = entry.CallAutomationPlugin(kPSPhotoshopCaller, kPSDoIt, &message);
        entry.CallAutomationPlugin(kSPAccessCaller, kSPAccessUnloadSelector, &message);
    }
    delete parameters.descriptor;
    return result;
}

// What the host program tells its plug-ins about itself for the run: its application class, its
// signature ('8ELE' for an Elements host) and the document's window among its windows.
class HostProcess {
public:
    HostProcess(const EditorRunOptions& options, plat::HostWindowID documentWindow) : window_(documentWindow)
    {
        const bool elements = options.hostName && options.hostName->find("Elements") != std::string::npos;
        plat::SetProcessSignature(elements ? kElementsSignature : kEditorSignature);
        plat::SetApplicationClassName(options.applicationClass);
        plat::HostWindows::Shared().Add({window_, true, plat::kNormalWindowLevel});
        plat::HostWindows::Shared().SetMainWindow(window_);
    }
    ~HostProcess()
    {
        plat::HostWindows::Shared().Remove(window_);
        plat::SetApplicationClassName("");
        plat::SetProcessSignature(std::nullopt);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

private:
    static constexpr uint32_t kEditorSignature = PIFourCC("8BIM");
    static constexpr uint32_t kElementsSignature = PIFourCC("8ELE");
    plat::HostWindowID window_;
};

} // namespace

int RunEditor(const EditorRunOptions& options, const std::string& pluginFolder, std::string& error)
{
    if (OutputTypeOf(options.output).empty())
        return Fail(error, "unknown output format \"" + options.output + "\" (.jpg .jpeg .tif .tiff .png .psd)");
    std::optional<EditorImage> image = ReadEditorImage(options.image, error);
    if (!image)
        return 1;
    std::vector<EditorImage> layers;
    for (const std::string& path : options.layers) {
        std::optional<EditorImage> layer = ReadEditorImage(path, error);
        if (!layer)
            return 1;
        if (layer->width != image->width || layer->height != image->height)
            return Fail(error, "the layer \"" + path + "\" is not the size of the image");
        layers.push_back(std::move(*layer));
    }

    EditorHost host(::TestHost{.moreSuites = true,
                               .hostVersion = options.hostVersion,
                               .hostName = options.hostName.value_or("")});
    if (options.hostName)
        host.App().hostName = *options.hostName;
    EditorDocument& document = host.AddDocument(image->width, image->height);
    const int32_t documentID = document.id;
    document.title = std::filesystem::path(options.image).filename().string();
    document.path = std::filesystem::absolute(options.image).lexically_normal().string();
    document.mode = image->mode;
    document.depth = image->depth;
    host.SetLayerPixels(document.layers.front().id, image->rgba, image->depth);
    host.SetDocumentFile(documentID, *image);
    for (size_t index = 0; index < layers.size(); ++index) {
        const int32_t id = host.App().AddLayer(document, "Layer " + std::to_string(index + 1)).id;
        host.SetLayerPixels(id, std::move(layers[index].rgba), layers[index].depth);
    }

    const std::vector<std::unique_ptr<PSPlugin>> plugins = LoadPlugins(pluginFolder);
    PSEntryPoint* entry = AutomationEntry();
    if (!entry)
        return Fail(error, "no Kestrovane 2 automation plug-in in \"" + pluginFolder + "\"");
    const HostProcess process(options, static_cast<plat::HostWindowID>(documentID));
    const uint32_t keys = options.keys;
    plat::SetModifierKeySource([keys] { return keys; });
    const int32_t result = PlayMenuItem(host, *entry, options);
    plat::SetModifierKeySource({});
    if (result != 0)
        return Fail(error, result == userCanceledErr ? "the plug-in was cancelled or refused the image (-128)"
                                                     : "the plug-in failed (" + std::to_string(result) + ")");
    // A document the plug-in saved to its own file and closed went back to a waiting catalogue
    // session: that is its output.
    const EditorDocument* edited = host.App().FindDocument(documentID);
    if (!edited) {
        LumakErrors::LogEntry("kveditor: %s was handed back to the catalogue session\n", options.image.c_str());
        return 0;
    }
    return WriteEditorImage(options.output, host.FlattenedPixels(*edited), edited->depth, *image, {}, error) ? 0 : 1;
}

} // namespace kveditor
