// Writes the presets shipped with the product through the model's own preset writer:
//   kvpresets <output folder> <sample photograph> <filter bundle>
// makes <output folder>/Presets/<category>/<name>.kvp, each with the preview of its effect on the
// photograph, and <output folder>/Lens Presets/<name>.kvp (lens settings only: no preview).
// Its output is kept in samples/presets; a test checks that it still matches.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "SamplePreview.h"

#include "engine/KVMainDialogModel.h"
#include "engine/KVPresetFiles.h"

namespace {

constexpr const char* kAuthor = "Kestrovane 2";
constexpr int kRound = 0;
constexpr int kPlanar = 1;

using Configure = std::function<void(KVMainDialogModel&)>;

// One shipped file. The folder must be exactly "Lens Presets" for a preset to be written without a
// preview, and configure runs on factory defaults, so it sets only what differs from them.
struct Preset {
    const char* folder;   // "Presets/<category>" or "Lens Presets"
    const char* name;
    const char* description;
    Configure configure;
};

// Fills one focus bug slot. The reset comes first because it would otherwise undo the values set
// after it. The centre 0.5, 0.5 is the middle of the image and y grows downwards, so 0.85 lies
// near the bottom. focusBugCount is left alone.
void Bug(KVMainDialogModel& m, int slot, int shape, float x, float y, float width, float height, float angle)
{
    m.SetApertureFactoryDefaults(slot);
    m.ApertureEnabled[slot] = true;
    m.ApertureShape[slot] = shape;
    m.FocusBugCenter[slot] = Vec2{x, y};
    m.ApertureWidth[slot] = width;
    m.ApertureHeight[slot] = height;
    m.ApertureAngle[slot] = angle;
}

// The lens settings several presets start from; a preset that wants another value must set it
// after this call.
void IrisLens(KVMainDialogModel& m)
{
    m.BlurVersion = 2;
    m.BlurAmount2 = 0.3f;
    m.BlurShape2 = 6;
    m.BlurCurvature = 40;
    m.BlurRotation = 15;
    m.HiliteEnabled = true;
    m.HiliteBoost = 150;
}

// The default and the benchmark's preset: one round sharp zone in the middle, a lens blur around.
void IrisBlades(KVMainDialogModel& m)
{
    IrisLens(m);
    Bug(m, 0, kRound, 0.5f, 0.5f, 0.35f, 0.35f, 0.0f);
}

// The name is also the file name, and rows are written in this order. The presets test expects
// eight files, five with a preview and three lens presets, and compares their settings with the
// kept samples, so a change here means writing the samples again.
const Preset kPresets[] = {
    {"Presets/Recently Used", "Last Used 1",
     "The default: a six-bladed lens blur around a round sharp zone, highlights boosted.", IrisBlades},
    {"Presets/Lens Blur", "Iris Blades",
     "A six-bladed lens blur with curved blades around a round sharp zone, highlights boosted.", IrisBlades},
    {"Presets/Box and Radial", "Zoom Burst",
     "The box blur with a strong radial zoom around a round sharp zone.",
     [](KVMainDialogModel& m) {
         // Version 1 is the box blur, and its strength goes into BlurAmount; the lens blur presets
         // set BlurAmount2 instead.
         m.BlurVersion = 1;
         m.BlurAmount = 0.6f;
         m.BlurMotionBlend = 0.8f;
         Bug(m, 0, kRound, 0.5f, 0.45f, 0.3f, 0.3f, 0.0f);
     }},
    {"Presets/Vignette and Grain", "Dark Edges, Fine Grain",
     "A dark vignette that follows the sharp zone, with fine film grain.",
     [](KVMainDialogModel& m) {
         // BlurVersion keeps its factory value, which the presets test expects to be 2, so the
         // strength belongs in BlurAmount2.
         m.BlurAmount2 = 0.15f;
         m.VignetteLightness = 0.15f;
         m.VignetteMidpoint = 0.35f;
         m.VignetteBlendMode = 0;
         m.VignetteFollowsFocusBug = true;
         m.GrainNoiseEnabled = true;
         m.GrainNoiseAmount = 0.35f;
         Bug(m, 0, kRound, 0.5f, 0.5f, 0.4f, 0.4f, 0.0f);
     }},
    {"Presets/Focus Bugs", "Three Zones",
     "Three sharp zones: two round ones and a planar band across the bottom.",
     [](KVMainDialogModel& m) {
         IrisLens(m);
         // Bug does not raise the count, so it is set here to cover slots 0 to 2. The one-zone
         // presets rely on the factory count of 1.
         m.focusBugCount = 3;
         Bug(m, 0, kRound, 0.3f, 0.35f, 0.2f, 0.2f, 0.0f);
         Bug(m, 1, kRound, 0.7f, 0.35f, 0.15f, 0.25f, 0.5f);
         Bug(m, 2, kPlanar, 0.5f, 0.85f, 0.3f, 0.1f, 0.0f);
     }},
    {"Lens Presets", "Six Blades", "Six straight blades, highlights boosted.",
     [](KVMainDialogModel& m) {
         IrisLens(m);
         // Replaces the curvature of 40 that IrisLens has just set, so it has to follow that call.
         m.BlurCurvature = 0;
     }},
    {"Lens Presets", "Round Aperture", "Twelve strongly curved blades: a nearly round disc.",
     [](KVMainDialogModel& m) {
         m.BlurShape2 = 12;
         m.BlurCurvature = 100;
         m.HiliteEnabled = true;
         m.HiliteBoost = 100;
     }},
    {"Lens Presets", "Turned Pentagon", "Five blades turned by 36 degrees, strong highlights.",
     [](KVMainDialogModel& m) {
         m.BlurShape2 = 5;
         // Five blades repeat every 360 / 5 = 72 degrees, so 36 is half a step, the furthest a
         // pentagon can be turned from its starting position.
         m.BlurRotation = 36;
         m.HiliteEnabled = true;
         m.HiliteBoost = 300;
     }},
};

// Each preset gets a fresh model, so no setting carries over from the one before. The bytes are
// complete before the disk is touched, so a preset that cannot be made leaves no folder or file
// behind.
bool Write(const std::string& root, const Preset& preset, const SamplePreview& preview)
{
    KVMainDialogModel model(nullptr);
    model.FactoryDefaults();
    preset.configure(model);
    std::string bytes;
    // The string_view makes this a comparison of characters; comparing two char pointers would
    // compare addresses.
    const bool lensOnly = std::string_view(preset.folder) == "Lens Presets";
    // The null view means no preview is stored, so a lens preset needs no rendering.
    const int result = lensOnly ? model.StoreToXMLPreset(bytes, kAuthor, preset.description, &model, nullptr)
                                : preview.StorePreset(model, bytes, kAuthor, preset.description);
    if (result != 0) {
        std::fprintf(stderr, "kvpresets: cannot make the preset %s\n", preset.name);
        return false;
    }
    const std::string folder = root + "/" + preset.folder;
    std::error_code error;
    // An existing folder is not an error but makes the call return false, so the error code is
    // tested and not the result.
    std::filesystem::create_directories(folder, error);
    // The category argument is empty because folder already ends with it, as in
    // <root>/Presets/Lens Blur/Iris Blades.kvp.
    if (error || WritePresetFile(PresetFilePath(folder, {}, preset.name), bytes) != 0) {
        std::fprintf(stderr, "kvpresets: cannot write %s into %s\n", preset.name, folder.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kvpresets <output folder> <sample photograph> <filter bundle>\n");
        return 2;
    }
    std::string error;
    // Opened once for all presets and before any is written, so a bad photograph or bundle stops
    // the run with no output.
    const std::unique_ptr<SamplePreview> preview = SamplePreview::Open(argv[2], argv[3], error);
    if (!preview) {
        std::fprintf(stderr, "kvpresets: %s\n", error.c_str());
        return 1;
    }
    // Stops at the first failure; files written before it stay in place.
    for (const Preset& preset : kPresets)
        if (!Write(argv[1], preset, *preview))
            return 1;
    return 0;
}
