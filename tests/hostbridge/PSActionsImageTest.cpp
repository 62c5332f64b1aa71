/*
 * Checks the image, layer and selection calls on a layered test document. The request table fixes
 * the exact text of each play or get, including which optional keys are left out, and the reader
 * table fixes what remains in the output variable after good, missing and failed answers. The
 * fixture tests then let the host carry out selection and merge commands and inspect the resulting
 * document. The last test runs with no host at all, and the registered rows feed the sweep.
 */
#include <gtest/gtest.h>

#include "PSActionsTestRows.h"
#include "hostbridge/PSActionsImage.h"
#include "hosttest/MemberSweep.h"
#include "hosttest/TestHostFixture.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

using kvtest::Answer;
using kvtest::Failure;
using kvtest::kTargetDocument;
using kvtest::kTargetLayer;
using kvtest::PropertyGet;

// A value that needs the full 16 bits, so a wrong widening to 32 bits would show: without sign
// extension, -25920 would come back as 39616.
constexpr OSErr kHostError = -25920;

using kvtest::LayeredDocument;
using kvtest::LayeredSweep;

// Shortens the common case of a call on the layered document that sends exactly one request. Rows
// that need another set-up, such as SaveDocument, are written out in full.
kvtest::RequestRow Row(std::string name, std::function<int32_t()> invoke, std::string request)
{
    return kvtest::LayeredRow(std::move(name), std::move(invoke), {std::move(request)});
}

// Both strings name the target a command works on, the current layer or the selection, as it
// appears at the start of the event's keys.
const std::string kNullTargetLayer = "'null': [" + kTargetLayer + "]";
const std::string kNullSelection = "'null': ['Chnl' prop 'fsel']";

TEST(PSActionsImage, RequestsFollowTheirPart)
{
    // The members are in the order top, left, bottom, right, as the SelectArea row shows: 10 goes
    // to 'Top ', 20 to 'Left', 110 to 'Btom' and 220 to 'Rght'.
    const Rect16 area{10, 20, 110, 220};
    // Coordinates outside the image are sent as they are, neither clamped to 0 nor refused.
    const Rect16 negative{-5, -6, 7, 8};
    // Key order is part of the comparison. The Transform rows send the offset even when it is
    // zero, but leave out a width or height of 0; when both are given, height comes before width
    // although the parameters are the other way round. The two selection queries get the whole
    // document, not a single property, because they look for the presence of a key. SaveDocument
    // is given a path before it is called.
    kvtest::CheckRequestTable({
        Row("InvertSelected", InvertSelected, kvtest::PlayLine("'Invs'", "null")),
        Row("PlayEventDelete", PlayEventDelete, kvtest::PlayLine("'Dlt '", "null")),
        {"SaveDocument", [](kvtest::TestHost& host) { host.Document().path = "/saved/before.psd"; }, SaveDocument,
         {kvtest::PlayLine("'save'", "null")}},
        Row("CopyImage", CopyImage, kvtest::PlayLine("'copy'", "null")),
        Row("FlattenImage", FlattenImage, kvtest::PlayLine("'FltI'", "null")),
        Row("MergeVisibleLayer", MergeVisibleLayer, kvtest::PlayLine("'MrgV'", "null")),
        Row("MergeLayers", MergeLayers, kvtest::PlayLine("'Mrg2'", "null")),
        Row("Transform offsets only", [] { return Transform(10, -5, 0, 0); },
            kvtest::PlayLine("'Trnf'", "{" + kNullTargetLayer + ", 'FTcs': 'QCSt' 'Qcsa', "
                           "'Ofst': 'Ofst' {'Hrzn': '#Pxl' 10, 'Vrtc': '#Pxl' -5}}")),
        Row("Transform width only", [] { return Transform(0, 0, 50, 0); },
            kvtest::PlayLine("'Trnf'", "{" + kNullTargetLayer + ", 'FTcs': 'QCSt' 'Qcsa', "
                           "'Ofst': 'Ofst' {'Hrzn': '#Pxl' 0, 'Vrtc': '#Pxl' 0}, 'Wdth': '#Prc' 50}")),
        Row("Transform height before width", [] { return Transform(1.5f, 2, 30, 40); },
            kvtest::PlayLine("'Trnf'", "{" + kNullTargetLayer + ", 'FTcs': 'QCSt' 'Qcsa', "
                           "'Ofst': 'Ofst' {'Hrzn': '#Pxl' 1.5, 'Vrtc': '#Pxl' 2}, 'Hght': '#Prc' 40, "
                           "'Wdth': '#Prc' 30}")),
        Row("GaussianBlur", [] { return GaussianBlur(2.5f); }, kvtest::PlayLine("'GsnB'", "{'Rds ': '#Pxl' 2.5}")),
        Row("DoGaussianBlur", [] { return DoGaussianBlur(0.25f); }, kvtest::PlayLine("'GsnB'", "{'Rds ': '#Pxl' 0.25}")),
        Row("DoBoxBlur", [] { return DoBoxBlur(3); }, kvtest::PlayLine("\"boxblur\"", "{'Rds ': '#Pxl' 3}")),
        Row("DoMotionBlur", [] { return DoMotionBlur(-45, 12.5f); },
            kvtest::PlayLine("'MtnB'", "{'Angl': -45, 'Dstn': '#Pxl' 12.5}")),
        Row("DoRadialBlur", [] { return DoRadialBlur(30); },
            kvtest::PlayLine("'RdlB'", "{'Amnt': 30, 'BlrM': 'BlrM' 'Zm  ', 'BlrQ': 'BlrQ' 'Drft'}")),
        Row("ResizeCanvas", [] { return ResizeCanvas(640, 480); },
            kvtest::PlayLine("'CnvS'", "{'Wdth': '#Pxl' 640, 'Hght': '#Pxl' 480, 'Hrzn': 'HrzL' 'Cntr', "
                           "'Vrtc': 'VrtL' 'Cntr'}")),
        Row("FlipVertical", FlipVertical, kvtest::PlayLine("'Flip'", "{" + kNullTargetLayer + ", 'Axis': 'Ornt' 'Vrtc'}")),
        Row("FlipHorizontal", FlipHorizontal,
            kvtest::PlayLine("'Flip'", "{" + kNullTargetLayer + ", 'Axis': 'Ornt' 'Hrzn'}")),
        Row("SelectArea", [area] { return SelectArea(area); },
            kvtest::PlayLine("'setd'", "{" + kNullSelection + ", 'Axis': 'Ornt' 'Vrtc', 'T   ': 'Rctn' {'Top ': '#Pxl' 10, "
                           "'Left': '#Pxl' 20, 'Btom': '#Pxl' 110, 'Rght': '#Pxl' 220}}")),
        Row("SelectArea negative", [negative] { return SelectArea(negative); },
            kvtest::PlayLine("'setd'", "{" + kNullSelection + ", 'Axis': 'Ornt' 'Vrtc', 'T   ': 'Rctn' {'Top ': '#Pxl' -5, "
                           "'Left': '#Pxl' -6, 'Btom': '#Pxl' 7, 'Rght': '#Pxl' 8}}")),
        Row("Deselect", Deselect, kvtest::PlayLine("'setd'", "{" + kNullSelection + ", 'T   ': 'Ordn' 'None'}")),
        Row("SelectLayerTransparency", SelectLayerTransparency,
            kvtest::PlayLine("'setd'", "{" + kNullSelection + ", 'T   ': ['Chnl' 'Chnl' 'Trsp']}")),
        Row("FillWithBlack", FillWithBlack,
            kvtest::PlayLine("'Fl  '", "{'Usng': 'FlCn' 'Blck', 'Opct': '#Prc' 100, 'Md  ': 'BlnM' 'Nrml'}")),
        Row("IsAnySelection", [] { unsigned char v; return IsAnySelection(v); }, "Get [" + kTargetDocument + "]"),
        Row("DoesTargetLayerHavingSelection", [] { unsigned char v; return DoesTargetLayerHavingSelection(v); },
            "Get [" + kTargetDocument + "]"),
        Row("GetDocumentName", [] { std::string v; return GetDocumentName(v); },
            PropertyGet("'Ttl '", kTargetDocument)),
    });
}

// A selection is detected by whether its key is present, not by its value, while a name must be
// present and be a string.
TEST(PSActionsImage, ReadersConvertTheHostsAnswers)
{
    kvtest::CheckReaderTable({
        {"selection of any type counts", {Answer({MakeIntegerItem(kKeySelection, 0)})},
         [] {
             // The answer holds the integer 0, yet the flag becomes 1, because neither the type
             // nor the value of the selection item counts.
             unsigned char has = 7;
             EXPECT_EQ(IsAnySelection(has), 0);
             EXPECT_EQ(has, 1);
         }},
        {"no selection key", {Answer({MakeStringItem(kKeyTitle, "x")})},
         [] {
             // The answer is valid but holds only a title. A missing key is therefore success with
             // 0, not an error.
             unsigned char has = 7;
             EXPECT_EQ(IsAnySelection(has), 0);
             EXPECT_EQ(has, 0);
         }},
        {"failed get leaves the flag", {Failure(-25)},
         [] {
             // On a failed get this call returns early and the caller's 7 survives; the layer
             // variant in the next row writes 0 instead. Callers of the two cannot rely on the
             // same behaviour.
             unsigned char has = 7;
             EXPECT_EQ(IsAnySelection(has), -25);
             EXPECT_EQ(has, 7);
         }},
        {"failed get of the layer variant clears the flag", {Failure(-25)},
         [] {
             unsigned char has = 7;
             EXPECT_EQ(DoesTargetLayerHavingSelection(has), -25);
             EXPECT_EQ(has, 0);
         }},
        {"name replaces the text", {Answer({MakeStringItem(kKeyTitle, "Photo \xC3\xA9t\xC3\xA9.tif")})},
         [] {
             // The two accented letters are two bytes each in UTF-8 and must come through
             // unchanged. The letter t is no hexadecimal digit, so it ends the escape before it.
             std::string name = "old";
             EXPECT_EQ(GetDocumentName(name), 0);
             EXPECT_EQ(name, "Photo \xC3\xA9t\xC3\xA9.tif");
         }},
        {"name missing", {Answer({})},
         [] {
             // A failed read empties the name and does not keep "old", unlike GetDocumentFormat,
             // which keeps the caller's text.
             std::string name = "old";
             EXPECT_NE(GetDocumentName(name), 0);
             EXPECT_EQ(name, "");
         }},
        {"name of the wrong type", {Answer({MakeIntegerItem(kKeyTitle, 3)})},
         [] {
             std::string name = "old";
             EXPECT_NE(GetDocumentName(name), 0);
             EXPECT_EQ(name, "");
         }},
    });
}

class PSActionsImageHost : public kvtest::TestHostFixture {};

// The host reports a 16-bit code and the calls return 32 bits, so a negative code has to stay
// negative on the way.
TEST_F(PSActionsImageHost, HostErrorsOfTheMergesComeBackSignExtended)
{
    LayeredDocument(host);
    // Each failure is tied to its own event, so each merge meets the one meant for it.
    host.ScriptPlay(kEventMergeLayers, Failure(kHostError));
    host.ScriptPlay(kEventMergeVisible, Failure(kHostError));
    EXPECT_EQ(MergeLayers(), kHostError);
    EXPECT_EQ(MergeVisibleLayer(), kHostError);
}

TEST_F(PSActionsImageHost, SelectionCommandsChangeTheDocumentsSelection)
{
    LayeredDocument(host);
    // Neither 0 nor 1, so the first check proves that the flag was written.
    unsigned char has = 9;
    ASSERT_EQ(IsAnySelection(has), 0);
    EXPECT_EQ(has, 0);
    ASSERT_EQ(SelectArea(Rect16{0, 0, 10, 10}), 0);
    ASSERT_EQ(IsAnySelection(has), 0);
    EXPECT_EQ(has, 1);
    ASSERT_EQ(Deselect(), 0);
    // The layer variant is asked this time, and has still holds 1 from the previous read, so a 0
    // must be a fresh answer.
    ASSERT_EQ(DoesTargetLayerHavingSelection(has), 0);
    EXPECT_EQ(has, 0);
}

TEST_F(PSActionsImageHost, MergeLayersLeavesOneLayerOfTheSelectedOnes)
{
    kvtest::EditorDocument& document = host.Document();
    // Added from bottom to top; the ids are kept because the layers themselves are merged away
    // later.
    const int32_t below = host.App().AddLayer(document, "below").id;
    const int32_t above = host.App().AddLayer(document, "above").id;
    // Selected in the reverse of the order in which they were added. The check on mergedIDs
    // expects below before above, so the merge must not follow the order of selection.
    document.targetLayers = {above, below};
    ASSERT_EQ(MergeLayers(), 0);
    // Must stop the test when there is no target layer, as the last check dereferences the
    // pointer.
    ASSERT_NE(document.TargetLayer(), nullptr);
    // Three layers before the merge, the background and the two added ones, become two.
    EXPECT_EQ(document.layers.size(), 2u) << "the background and the merged layer";
    EXPECT_EQ(document.TargetLayer()->mergedIDs, (std::vector<int32_t>{below, above}));
}

// A plain TEST without the fixture, so no host has been set up. The calls must then return -1
// without sending anything, and the flag keeps its 3.
TEST(PSActionsImage, WithoutABasicSuiteMembersAnswerMinusOne)
{
    EXPECT_EQ(FlattenImage(), -1);
    unsigned char has = 3;
    EXPECT_EQ(IsAnySelection(has), -1);
    EXPECT_EQ(has, 3);
}

// Calls without parameters are passed as they are; the others need a lambda to supply arguments.
// Transform gets four nonzero values, so its optional width and height keys are included in the
// sweep.
const bool kRegistered = kvtest::RegisterSweepRows({
    LayeredSweep("InvertSelected", InvertSelected),
    LayeredSweep("PlayEventDelete", PlayEventDelete),
    LayeredSweep("SaveDocument", SaveDocument),
    LayeredSweep("CopyImage", CopyImage),
    LayeredSweep("FlattenImage", FlattenImage),
    LayeredSweep("MergeVisibleLayer", MergeVisibleLayer),
    LayeredSweep("MergeLayers", MergeLayers),
    LayeredSweep("GaussianBlur", [] { return GaussianBlur(2); }),
    LayeredSweep("DoGaussianBlur", [] { return DoGaussianBlur(2); }),
    LayeredSweep("Transform", [] { return Transform(1, 2, 3, 4); }),
    LayeredSweep("DoBoxBlur", [] { return DoBoxBlur(2); }),
    LayeredSweep("DoMotionBlur", [] { return DoMotionBlur(10, 2); }),
    LayeredSweep("DoRadialBlur", [] { return DoRadialBlur(10); }),
    LayeredSweep("ResizeCanvas", [] { return ResizeCanvas(10, 20); }),
    LayeredSweep("FlipHorizontal", FlipHorizontal),
    LayeredSweep("FlipVertical", FlipVertical),
    LayeredSweep("SelectArea", [] { return SelectArea(Rect16{1, 2, 3, 4}); }),
    LayeredSweep("Deselect", Deselect),
    LayeredSweep("SelectLayerTransparency", SelectLayerTransparency),
    LayeredSweep("FillWithBlack", FillWithBlack),
    LayeredSweep("IsAnySelection", [] { unsigned char v; return IsAnySelection(v); }),
    LayeredSweep("DoesTargetLayerHavingSelection", [] { unsigned char v; return DoesTargetLayerHavingSelection(v); }),
    LayeredSweep("GetDocumentName", [] { std::string v; return GetDocumentName(v); }),
});

} // namespace
