/*
 * Draws a model's effect over a photograph with the dialog's preview view but without a window,
 * and passes the drawn view to the model's preset writer. Opening checks the bundle and the
 * photograph once, and the resulting object can then serve many models. Each store builds its own
 * image cache, headless pane and view from the kept photograph, which must be packed 8-bit RGB
 * because rows are copied byte for byte.
 */
#include "SamplePreview.h"

#include <cstring>

#include "dialog/KV2PreviewViewMac.h"
#include "dialog/KVPreviewView.h"
#include "engine/KVMainDialogModel.h"
#include "platform/Bundle.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "shared/LumakPSImageCache.h"
#include "ui/GLPane.h"

namespace {

constexpr int kRGB = 3;

// Gives the caller a new cache, or null when Create fails. The source rows are packed, so in a
// photograph 400 pixels wide row 2 starts at byte 2 * 400 * 3 = 2400; the cache is asked for the
// address of each of its rows instead.
LumakPSImageCache* CacheOf(const plat::RasterImage& photograph)
{
    auto* cache = new LumakPSImageCache(0, false);
    const int width = static_cast<int>(photograph.width);
    const int height = static_cast<int>(photograph.height);
    if (cache->Create(kRGB, width, height, 1, kRGB, 0, 0, 0) != 0) {
        delete cache;
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(cache->GetData(y), &photograph.samples[size_t(y) * size_t(width) * kRGB], size_t(width) * kRGB);
    return cache;
}

} // namespace

std::unique_ptr<SamplePreview> SamplePreview::Open(const std::string& photograph, const std::string& filterBundle,
                                                   std::string& error)
{
    if (!plat::Bundle::Open(filterBundle)) {
        error = "the filter bundle " + filterBundle + " cannot be opened";
        return nullptr;
    }
    const auto source = plat::ImageSource::CreateWithFile(photograph, &error);
    if (!source)
        return nullptr;
    const plat::RasterImage& raster = source->Raster();
    // CacheOf copies three bytes per pixel, so another colour mode, depth or channel count would
    // be misread.
    if (raster.colourMode != plat::kColourModeRGB || raster.depth != 8 || raster.channels != kRGB) {
        error = photograph + " is not an 8-bit RGB photograph";
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<SamplePreview>(new SamplePreview(raster));
}

int SamplePreview::StorePreset(KVMainDialogModel& model, std::string& bytes, const char* author,
                               const char* description) const
{
    // The geometry alone: the model's full set-up would read the user's presets.
    model.LumakModel::Init(photograph_.width, photograph_.height, kRGB);
    model.originalImage = CacheOf(photograph_);
    std::string error;
    auto headless = ui::GLPane::CreateHeadless(static_cast<int>(photograph_.width),
                                               static_cast<int>(photograph_.height), error);
    if (!model.originalImage || !headless)
        return -1;
    KV2PreviewViewMac pane(std::move(headless));
    KVPreviewView view;
    view.SetModel(&model);
    view.Renderer().launchProgress = false; // no dialog here to show it
    LumakScene scene = model.scene;
    // The order matters: the view is set up, refreshed from the model and drawn before the writer
    // receives it for the preview. A non-zero result skips the remaining steps and is returned.
    int result = view.Init(&pane, scene);
    if (result == 0)
        result = view.RefreshFromModel(15);
    if (result == 0) {
        view.OnDraw();
        result = model.StoreToXMLPreset(bytes, author, description, &model, &view);
    }
    // Reached after failures too, while the pane the view was given still exists.
    view.Dispose();
    return result;
}
