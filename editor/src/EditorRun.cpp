/*
 * Runs one editing session from start to end: it reads the image and the extra layers, builds a
 * document from them, plays the automation plug-in on it and writes the flattened outcome. The
 * output format and the input files are checked before a host is created, so bad input ends the
 * run early. The return value is 0 for success and 1 for a failure, with the reason in the error
 * argument.
 */
#include "editor/EditorRun.h"

#include <vector>

#include "host/PSEntryPoint.h"
#include "editor/EditorHost.h"
#include "editor/EditorHostProcess.h"
#include "editor/EditorImageFile.h"
#include "editor/EditorOpenImage.h"
#include "editor/EditorPlugins.h"
#include "platform/ModifierKeys.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"
#include "shared/LumakLogMark.h"

namespace kveditor {

namespace {

int Fail(std::string& error, std::string reason)
{
    error = std::move(reason);
    return 1;
}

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
        // Layers are put into the document without scaling, so their size has to match exactly.
        if (layer->width != image->width || layer->height != image->height)
            return Fail(error, "the layer \"" + path + "\" is not the size of the image");
        layers.push_back(std::move(*layer));
    }

    EditorHost host(::TestHost{.moreSuites = true,
                               .hostVersion = options.hostVersion,
                               .hostName = options.hostName.value_or("")});
    // Without the option App() keeps the name it already has, although the TestHost above was
    // given an empty one.
    if (options.hostName)
        host.App().hostName = *options.hostName;
    EditorDocument& document = OpenImageDocument(host, options.image, *image);
    // The plug-in may close the document, after which the reference would dangle. The id is kept
    // to look the document up again after the run.
    const int32_t documentID = document.id;
    for (size_t index = 0; index < layers.size(); ++index) {
        const int32_t id = host.App().AddLayer(document, "Layer " + std::to_string(index + 1)).id;
        host.SetLayerPixels(id, std::move(layers[index].rgba), layers[index].depth);
    }

    // Declared after the host and so destroyed before it.
    const EditorPlugins plugins(pluginFolder);
    PSEntryPoint* entry = EditorPlugins::AutomationEntry();
    if (!entry)
        return Fail(error, "no Kestrovane 2 automation plug-in in \"" + pluginFolder + "\"");
    // The document's id doubles as the window id registered for the process.
    const EditorHostProcess process(options.hostName, options.applicationClass,
                                    static_cast<plat::HostWindowID>(documentID));
    const uint32_t keys = options.keys;
    // The source is in place only while the plug-in runs and is replaced by an empty one right
    // after.
    plat::SetModifierKeySource([keys] { return keys; });
    // Taken just before the run, so a cancel logged earlier is not counted as this run's.
    const LumakLogMark beforeRun;
    const int32_t result = EditorPlugins::PlayAutomation(
        host, *entry, options.silent ? plugInDialogSilent : plugInDialogDisplay, options.preset);
    plat::SetModifierKeySource({});
    // The plug-ins answer a cancel as they answer a failure; the log tells them apart.
    if (result != 0 && beforeRun.UserCancelLoggedSince())
        return Fail(error, "cancelled");
    if (result != 0)
        return Fail(error, result == userCanceledErr ? "the plug-in refused the image (-128)"
                                                     : "the plug-in failed (" + std::to_string(result) + ")");
    // A document the plug-in saved to its own file and closed went back to a waiting catalogue
    // session: that is its output.
    const EditorDocument* edited = host.App().FindDocument(documentID);
    if (!edited) {
        LumakErrors::LogEntry("kveditor: %s was handed back to the catalogue session\n", options.image.c_str());
        return 0;
    }
    // Pixels, depth and channels come from the edited document; the profile and the file
    // properties come from the image read at the start.
    return WriteEditorImage(options.output, host.FlattenedPixels(*edited), edited->depth, *image, {}, error,
                            host.Channels(*edited))
               ? 0
               : 1;
}

} // namespace kveditor
