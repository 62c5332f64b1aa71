/*
 * Finds the edit plug-in's bundle and wraps its exported functions in an EditRunner whose runs
 * need just an image and a preset. LoadEditPlugIn checks the two inner plug-ins, opens the bundle
 * and looks up four functions by name; the first step that fails ends it with the reason in
 * `error`.
 */
#include "EditPlugInModule.h"

#include <filesystem>

#include "platform/Bundle.h"

std::string DefaultEditBundlePath(const std::string& programPath)
{
    const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
    const std::filesystem::path beside = folder / "Kestrovane2ApertureEdit.plugin";
    if (std::filesystem::is_directory(beside))
        return beside.string();
    // This fallback is returned without a test, so a bundle missing from both places is reported
    // by LoadEditPlugIn. Normalizing turns "/b/app/../plugins" into "/b/plugins".
    return (folder / ".." / "plugins" / "Kestrovane2ApertureEdit.plugin").lexically_normal().string();
}

std::optional<EditRunner> LoadEditPlugIn(const std::string& bundlePath, std::string& error)
{
    for (const char* plugIn : {"Kestrovane2ApertureAutomation.plugin", "Kestrovane2ApertureFilter.plugin"})
        if (!std::filesystem::is_directory(bundlePath + "/Contents/PlugIns/" + plugIn)) {
            error = "the edit plug-in's bundle " + bundlePath + " lacks " + plugIn;
            return std::nullopt;
        }
    const auto bundle = plat::Bundle::Open(bundlePath, &error);
    if (!bundle) {
        // The right side is built before the assignment, so Open's own reason survives at the end
        // of the message.
        error = "cannot open the edit plug-in's bundle " + bundlePath + ": " + error;
        return std::nullopt;
    }
    auto apply = reinterpret_cast<KVApplyPresetToImageProc>(bundle->functionPointer("ApplyPresetToImage"));
    auto edit = reinterpret_cast<KVEditImageWithPresetProc>(bundle->functionPointer("EditImageWithPreset"));
    auto last = reinterpret_cast<KVApertureEditLastFailureProc>(bundle->functionPointer("KVApertureEditLastFailure"));
    auto create = reinterpret_cast<KVApertureEditCreateProc>(bundle->functionPointer("KVApertureEditCreate"));
    if (!apply || !edit || !last || !create) {
        error = "the edit plug-in's module in " + bundlePath + " cannot be loaded or lacks its functions";
        return std::nullopt;
    }
    const std::string plugIns = bundlePath + "/Contents/PlugIns/";
    const std::string automation = plugIns + "Kestrovane2ApertureAutomation.plugin";
    const std::string filter = plugIns + "Kestrovane2ApertureFilter.plugin";
    EditRunner runner;
    // Capturing by value gives the lambda its own path strings, so the pointers passed on stay
    // valid during the call, long after this function's locals are gone.
    runner.apply = [=](const char* image, const char* preset) {
        return apply(image, preset, automation.c_str(), filter.c_str());
    };
    runner.edit = [=](const char* image, const char* preset) {
        return edit(image, preset, automation.c_str(), filter.c_str());
    };
    runner.lastFailure = [last]() -> std::optional<KVApertureEditFailure> {
        KVApertureEditFailure failure{};
        // An empty optional means that no failure is on record, which a zeroed struct could not
        // say.
        return last(&failure) ? std::optional(failure) : std::nullopt;
    };
    runner.create = create;
    return runner;
}
