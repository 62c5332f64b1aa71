// The full-size render on the pane the window layer makes (a Qt pane under X, whose window
// framebuffer is not framebuffer 0; a headless one otherwise): the result equals the render on a
// headless pane, and the pane's own picture draws as before.

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "DialogTestSupport.h"
#include "GLViewTestSupport.h"
#include "RecordingServices.h"
#include "dialog/KV2PreviewViewMac.h"
#include "dialog/KVPreviewView.h"
#include "engine/CompositorFixture.h"
#include "platform/WindowFramebuffer.h"
#include "ui/QtApplication.h"

namespace kvtest {
namespace {

const auto* const kBundle = testing::AddGlobalTestEnvironment(new CompositorBundle);

constexpr int kPaneWidth = 200;
constexpr int kPaneHeight = 150;

std::vector<uint8_t> PanePicture(KVPreviewView& view)
{
    view.OnDraw();
    plat::BindWindowFramebuffer();
    std::vector<uint8_t> pixels(size_t(kPaneWidth) * kPaneHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kPaneWidth, kPaneHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The render of the box-blurred pattern into a new cache on `glPane`; the pane's picture before
// and after it.
std::vector<uint8_t> Render(std::unique_ptr<ui::GLPane> glPane, std::vector<uint8_t>* before = nullptr,
                            std::vector<uint8_t>* after = nullptr)
{
    auto model = NewCompositorModel(0, 600, 300);
    model->BlurVersion = 1;
    model->BlurAmount = 1.0f;
    KV2PreviewViewMac pane(std::move(glPane));
    KVPreviewView view;
    view.SetModel(model.get());
    LumakScene scene = model->scene;
    std::vector<uint8_t> bytes;
    if (view.Init(&pane, scene) != 0 || view.RefreshFromModel(15) != 0) {
        ADD_FAILURE() << "the preview cannot be set up";
        return bytes;
    }
    if (before)
        *before = PanePicture(view);
    LumakPSImageCache* cache = nullptr;
    EXPECT_EQ(view.ReadImage(cache, 0), 0);
    if (cache)
        for (int y = 0; y < cache->height; ++y)
            bytes.insert(bytes.end(), cache->GetData(y), cache->GetData(y) + cache->rowBytes);
    LumakPSImageCache::Release(cache);
    if (after)
        *after = PanePicture(view);
    view.Dispose();
    return bytes;
}

TEST(FullSizeRenderPane, WindowPaneRendersAsHeadlessAndDrawsAsBefore)
{
    ProgressLog progress;
    RecordingServices services{progress};
    KVDialogServices::Install(&services);
    KVMainDialogModel::m_bShowPreview = true;
    if (ExpectsQt()) {
        ASSERT_NE(ui::EnsureApplication(), nullptr);
    }
    std::string error;
    auto windowPane = ui::GLPane::Create(kPaneWidth, kPaneHeight, error);
    ASSERT_TRUE(windowPane) << error;
    EXPECT_EQ(windowPane->Widget() != nullptr, ExpectsQt());
    std::vector<uint8_t> before, after;
    const std::vector<uint8_t> rendered = Render(std::move(windowPane), &before, &after);
    EXPECT_FALSE(rendered.empty());
    EXPECT_TRUE(rendered == Render(NewHeadlessPane(kPaneWidth, kPaneHeight)));
    EXPECT_TRUE(after == before);
    KVDialogServices::Install(nullptr);
}

} // namespace
} // namespace kvtest
