// The main dialog's window object: every outlet the controller binds exists after the build,
// panes that cannot be loaded are left out, and the close box and Escape act as Cancel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "dialog/KV2MainDialogMac.h"
#include "dialog/KVMainDialogNibs.h"
#include "ui/Builders.h"

namespace {

// The outlets the controller reads, by the nib that holds them.
const std::vector<std::pair<const char*, std::vector<const char*>>> kOutletsByNib = {
    {"KVMainDialog",
     {"_previewWell", "_toolbarView", "_panesWell", "_navigatorWell", "_spacerView", "_collapsiblePanesView",
      "_panesScrollView", "_collapsibleNavigatorPane", "_previewView", "_navView", "_presetImageView",
      "_applyButton", "_fitButton", "_oneToOneButton", "_twoToOneButton", "_fourToOneButton", "_panModeButton",
      "_zoomModeButton", "_focusBugModeButton", "_maskBrushModeButton", "_showPreviewCheckBox", "_logoButton"}},
    {"KVAperturePane",
     {"_apertureList", "_apertureAddButton", "_apertureDelButton", "_apertureBottomMarginView",
      "_apertureShapePopupButton", "_apertureFeatherSlider", "_apertureOpacitySlider",
      "_apertureFeatherEditTextField", "_apertureOpacityEditTextField", "_apertureLabel"}},
    {"KVBlurPane",
     {"_blurAmountSlider", "_blurMotionSlider", "_blurAmountEditTextField", "_blurMotionEditTextField",
      "_blurMotionTypePopupButton", "_blurVersionPopUpButton", "_lensPresetsPopUpButton", "_irisShapePopUpButton",
      "_irisCurvatureSlider", "_irisRotationSlider", "_irisCurvatureTextField", "_irisRotationTextField",
      "_irisShapePreview", "_blurMotionTitle", "_irisQualityTitle", "_curvatureLabel", "_rotationLabel",
      "_previewLabel", "_lensLabel"}},
    {"KVOptionsPane",
     {"_hiliteEnabledCheckBox", "_imageEnabledCheckBox", "_grainEnabledCheckBox", "_hiliteBoostSlider",
      "_imageBrightnessSlider", "_imageContrastSlider", "_grainStrengthSlider", "_hiliteBoostEditText",
      "_imageBrightnessEditText", "_imageContrastEditText", "_grainStrengthEditText"}},
    {"KVMaskingPane",
     {"_maskPaintModeButton", "_maskShowButton", "_maskBrushSizeSlider", "_maskBrushFeatherSlider",
      "_maskBrushOpacitySlider", "_maskBrushSizeTextField", "_maskBrushFeatherTextField",
      "_maskBrushOpacityTextField", "_maskBrushSizePressureCheckbox", "_maskBrushOpacityPressureCheckbox",
      "_selectionMaskAsDofMaskCheckbox", "_invertSelectionMaskCheckbox", "_saveMaskAsAlphaCheckbox"}},
    {"KVVignettePane",
     {"_vignetteLightnessSlider", "_vignetteMidpointSlider", "_vignetteLightnessEditTextField",
      "_vignetteMidpointEditTextField", "_vignetteBlendModeCheckBox", "_vignetteFollowsFocusBugCheckBox"}},
    {"KVPresetsPane", {"_presetsList", "_addPresetButton", "_deletePresetButton", "_presetsBottomMarginView"}},
};

class CancelAnswer : public LumakMessageHandler {
public:
    explicit CancelAnswer(long answer) : answer_(answer) { enabled = true; }
    long HandleMessage(int message, long, double) override
    {
        messages.push_back(message);
        return answer_;
    }
    std::vector<int> messages;

private:
    long answer_;
};

class MainDialogWindowTest : public testing::Test {
protected:
    void SetUp() override { KVMainDialogNibs::Register(); }
    void TearDown() override
    {
        ui::SetBuilderFailsForTesting(KVMainDialogNibs::kMainDialog, false);
        for (const char* pane : KVMainDialogNibs::kPanes)
            ui::SetBuilderFailsForTesting(pane, false);
    }

    static std::vector<std::string> PaneNames(KV2MainDialogMac& dialog)
    {
        std::vector<std::string> names;
        for (int index = 0; index < dialog.collapsiblePanesView().numberOfPanes(); ++index)
            names.push_back(dialog.collapsiblePanesView().collapsibleViewAtIndex(index)->name());
        return names;
    }
};

TEST_F(MainDialogWindowTest, EveryOutletExistsInItsNibAndTheWindowHasNoDefaultButton)
{
    auto dialog = KV2MainDialogMac::init();
    ASSERT_NE(dialog, nullptr);
    for (const auto& [nib, outlets] : kOutletsByNib) {
        const std::unique_ptr<ui::Window> window = ui::LoadNib(nib);
        ASSERT_NE(window, nullptr) << nib;
        for (const char* outlet : outlets) {
            EXPECT_NE(window->Outlet(outlet), nullptr) << nib << " " << outlet;
            EXPECT_NE(dialog->Outlet(outlet), nullptr) << outlet;
        }
    }
    EXPECT_EQ(dialog->window().DefaultButton(), nullptr);
    EXPECT_EQ(dialog->Outlet("_noSuchOutlet"), nullptr);
}

TEST_F(MainDialogWindowTest, ThePanesStackInTheirOrderAndAFailingPaneMovesTheLaterOnesUp)
{
    auto dialog = KV2MainDialogMac::init();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(PaneNames(*dialog), std::vector<std::string>(KVMainDialogNibs::kPanes.begin(), KVMainDialogNibs::kPanes.end()));

    ui::SetBuilderFailsForTesting("KVOptionsPane", true);
    auto withoutOptions = KV2MainDialogMac::init();
    ASSERT_NE(withoutOptions, nullptr);
    EXPECT_EQ(PaneNames(*withoutOptions), (std::vector<std::string>{"KVAperturePane", "KVBlurPane", "KVMaskingPane",
                                                                     "KVVignettePane", "KVPresetsPane"}));
    EXPECT_EQ(withoutOptions->Outlet("_grainStrengthSlider"), nullptr);
    EXPECT_NE(withoutOptions->Outlet("_maskShowButton"), nullptr);
}

TEST_F(MainDialogWindowTest, AMainNibThatCannotBeLoadedGivesNoWindowObject)
{
    ui::SetBuilderFailsForTesting(KVMainDialogNibs::kMainDialog, true);
    EXPECT_EQ(KV2MainDialogMac::init(), nullptr);
}

TEST_F(MainDialogWindowTest, CloseBoxAndEscapeCancelOnlyWhenTheControllerAllowsIt)
{
    for (const long answer : {0L, 1L}) {
        auto dialog = KV2MainDialogMac::init();
        ASSERT_NE(dialog, nullptr);
        dialog->window().UserCloseBox();
        EXPECT_EQ(dialog->drc(), 0) << "no handler, no message and no result";

        CancelAnswer handler(answer);
        dialog->setEventHandler(&handler);
        dialog->window().MakeKeyAndOrderFront();
        dialog->window().UserKey(ui::kKeyEscape, true, false, nullptr);
        EXPECT_EQ(handler.messages, std::vector<int>{1});
        EXPECT_EQ(dialog->drc(), answer == 1 ? 2 : 0) << answer;
        EXPECT_EQ(dialog->window().IsVisible(), answer != 1) << answer;
    }
}

TEST_F(MainDialogWindowTest, TheWindowIsShownWithItsPanes)
{
    auto dialog = KV2MainDialogMac::init();
    ASSERT_NE(dialog, nullptr);
    dialog->window().MakeKeyAndOrderFront();
    EXPECT_TRUE(kvtest::ShownOnScreen(dialog->window(), "main_dialog"));
    dialog->window().OrderOut();
}

} // namespace
