/*
 * Checks saving, duplicating and resizing a document in three ways. Request tables script the
 * host's answers and compare the requests sent; fixture tests run the calls on the emulated host
 * and look at the documents afterwards; and rows are registered for a sweep that injects failures.
 * Duplicating and resizing both carry the selection across in a temporary channel, load it back
 * from there and then delete the channel, so many rows differ only in which of these steps fails.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PSActionsRequestTable.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "support/TestFiles.h"
#include "hostbridge/PSActionsDocumentFiles.h"
#include "hosttest/MemberSweep.h"
#include "hosttest/TestHostFixture.h"

namespace {

using kvtest::Answer;
using kvtest::kTargetDocument;
using kvtest::PropertyGet;

constexpr OSErr kHostError = -25;
// Scripted as the result of copying a selection that is not there. Both DuplicateDocument and
// ResizeDocument take it as nothing to restore, not as an error.
constexpr OSErr kNoSelection = -25920;

// The folder is made on the first call and the path is kept for later ones. It has to exist, since
// a save into a missing folder returns -43 and plays nothing.
const std::string& SaveFile()
{
    static const std::string file = kvtest::MakeTempDir("save") + "/copy.jpg";
    return file;
}

std::string SavePlay(const std::string& keys)
{
    return "Play 'save' {" + keys + "} option 2";
}

// Part of each expected save, placed after the 'As  ' format, if there is one, and before the
// 'Lyrs' and 'EmbP' choices.
const std::string kSaveCommon = "'In  ': alias, 'Cpy ': true, 'LwCs': true";

// The host writes no file here: the requests are what is checked.
void ScriptSave(kvtest::TestHost& host)
{
    host.ScriptPlay(kEventSave, {});
}

// For saves with format 0, which first ask the document for its own format and then play the save.
void ScriptFormat(kvtest::TestHost& host, const char* format)
{
    host.ScriptGet(0, Answer({MakeStringItem(kKeyFormat, format)}));
    ScriptSave(host);
}

TEST(PSActionsDocumentFiles, SaveRequestsFollowFormatOptionAndFlags)
{
    // The meaning of `option` depends on the format: non-zero turns on LZW for TIFF (0 gives
    // false, 3 gives true), and for JPEG it is the quality, so 12 is sent as 'EQlt' 12. The PNGF
    // row passes 5 and expects no options at all. The arguments are captured by value because the
    // save runs later, when its row is reached.
    const auto save = [](unsigned int format, unsigned int option, unsigned int flags) {
        return [=] { return SaveDocument(SaveFile().c_str(), format, option, flags); };
    };
    const std::string formatGet = PropertyGet("'Fmt '", kTargetDocument);
    // In `flags`, bit 0 embeds the profile and bit 1 keeps the layers: 1 gives 'EmbP' true and
    // 'Lyrs' false, 2 the reverse, 3 both. kSaveFlagsHostDefault leaves both keys out, which
    // differs from 0, where both are sent as false. With format 0, only the exact name "BMP" adds
    // an 'As  ' key; "BMPX" does not.
    kvtest::CheckRequestTable({
        {"own format of a BMP document", [](kvtest::TestHost& host) { ScriptFormat(host, "BMP"); },
         save(0, 0, kSaveFlagsHostDefault), {formatGet, SavePlay("'As  ': 'BMPF' {}, " + kSaveCommon)}},
        {"own format of any other document", [](kvtest::TestHost& host) { ScriptFormat(host, "BMPX"); },
         save(0, 0, kSaveFlagsHostDefault), {formatGet, SavePlay(kSaveCommon)}},
        {"failed format read counts as another format",
         [](kvtest::TestHost& host) {
             // The error is not returned: the save goes on without an 'As  ' key and succeeds.
             host.ScriptGet(0, {-25, std::nullopt});
             ScriptSave(host);
         },
         save(0, 0, kSaveFlagsHostDefault), {formatGet, SavePlay(kSaveCommon)}},
        {"flags 0 send both choices false", [](kvtest::TestHost& host) { ScriptFormat(host, "TIFF"); },
         save(0, 0, 0), {formatGet, SavePlay(kSaveCommon + ", 'Lyrs': false, 'EmbP': false")}},
        {"TIFF without LZW, profile embedded", ScriptSave, save(kSaveFormatTIFF, 0, 1),
         {SavePlay("'As  ': 'TIFF' {'BytO': 'Pltf' 'Mcnt', 'LZWC': false}, " + kSaveCommon +
                   ", 'Lyrs': false, 'EmbP': true")}},
        {"TIFF with LZW, layers and profile", ScriptSave, save(kSaveFormatTIFF, 3, 3),
         {SavePlay("'As  ': 'TIFF' {'BytO': 'Pltf' 'Mcnt', 'LZWC': true}, " + kSaveCommon +
                   ", 'Lyrs': true, 'EmbP': true")}},
        {"JPEG converts to 8 bits first", ScriptSave, save(kSaveFormatJPEG, 12, 1),
         {"Play 'CnvM' {'Dpth': 8} option 2",
          SavePlay("'As  ': 'JPEG' {'EQlt': 12, 'MttC': 'MttC' 'None'}, " + kSaveCommon +
                   ", 'Lyrs': false, 'EmbP': true")}},
        {"layered format keeps only compatibility in its options", ScriptSave, save(kSaveFormatLayered, 5, 2),
         {SavePlay("'As  ': 'Pht3' {\"maximizeCompatibility\": true}, " + kSaveCommon +
                   ", 'Lyrs': true, 'EmbP': false")}},
        {"other format with no options", ScriptSave, save(PIFourCC("PNGF"), 5, kSaveFlagsHostDefault),
         {SavePlay("'As  ': 'PNGF' {}, " + kSaveCommon)}},
        {"missing folder plays nothing", nullptr,
         [] { return SaveDocument("/no/such/folder/x.tif", kSaveFormatTIFF, 0, 0); }, {}, -43},
    });
}

const std::string kSelection = "['Chnl' prop 'fsel']";
// The channel that holds the selection while the document is duplicated or resized.
const std::string kTempChannel = "['Chnl' \"__Lumak_Temp__\"]";

std::string DocumentID(int id)
{
    return "['Dcmn' id " + std::to_string(id) + "]";
}

TEST(PSActionsDocumentFiles, DuplicateAndResizeRequests)
{
    const std::string idGet = PropertyGet("'DocI'", kTargetDocument);
    // Loads the selection back from the channel, then deletes the channel. The order matters, as
    // the selection can no longer be read once the channel is gone.
    const std::string restore[] = {
        "Play 'setd' {'null': " + kSelection + ", 'T   ': " + kTempChannel + "} option 2",
        "Play 'Dlt ' {'null': " + kTempChannel + "} option 2",
    };
    // Every answer scripted, so that the rows check the requests alone.
    const auto scriptIDs = [](kvtest::TestHost& host) {
        // The first ID read, 4, is the source; the second, 9, is read after the duplicate play and
        // so belongs to the copy.
        host.ScriptGet(0, Answer({MakeIntegerItem(kKeyDocumentID, 4)}));
        host.ScriptGet(0, Answer({MakeIntegerItem(kKeyDocumentID, 9)}));
        // Answers the duplication of the document. Each row adds a second answer for the copying
        // of the selection, which is also a 'Dplc' play. Scripting it after the delete does no
        // harm, since plays are matched by event.
        host.ScriptPlay(kEventDuplicate, {});
        host.ScriptPlay(kEventSelect, {});
        host.ScriptPlay(kEventSelect, {});
        host.ScriptPlay(kEventDelete, {});
    };
    const auto scriptRestore = [](kvtest::TestHost& host) {
        host.ScriptPlay(kEventSet, {});
        host.ScriptPlay(kEventDelete, {});
    };
    const std::string imageSize = "Play 'ImgS' {'Wdth': '#Pxl' 200, 'Hght': '#Pxl' 100, 'Rslt': '#Rsl' 150, "
                                  "\"scaleStyles\": true, 'Intr': 'Intp' 'Bcbc'} option 2";
    // There is no 'T   ' key here, so the channel stays in the same document, whereas
    // DuplicateDocument names the copy as its destination.
    const std::string parkHere = "Play 'Dplc' {'null': " + kSelection + ", 'Nm  ': \"__Lumak_Temp__\"} option 2";
    kvtest::CheckRequestTable({
        {"DuplicateDocument",
         [&](kvtest::TestHost& host) {
             // The copy becomes the target when it is made, so the call has to select 4 again to
             // reach the selection, send it to 9, and select 9 before restoring.
             scriptIDs(host);
             host.ScriptPlay(kEventDuplicate, {});
             host.ScriptPlay(kEventSet, {});
         },
         [] { return DuplicateDocument(); },
         {idGet, "Play 'Dplc' {'null': ['Dcmn' 'Ordn' 'Trgt']} option 2", idGet,
          "Play 'slct' {'null': " + DocumentID(4) + "} option 2",
          "Play 'Dplc' {'null': " + kSelection + ", 'T   ': " + DocumentID(9) +
              ", 'Nm  ': \"__Lumak_Temp__\"} option 2",
          "Play 'slct' {'null': " + DocumentID(9) + "} option 2", restore[0], restore[1]}},
        {"DuplicateDocument without selection",
         [&](kvtest::TestHost& host) {
             scriptIDs(host);
             // Nothing was put into a channel, so no restore follows, but document 9 is still
             // selected and the call succeeds.
             host.ScriptPlay(kEventDuplicate, {kNoSelection, std::nullopt});
         },
         [] { return DuplicateDocument(); },
         {idGet, "Play 'Dplc' {'null': ['Dcmn' 'Ordn' 'Trgt']} option 2", idGet,
          "Play 'slct' {'null': " + DocumentID(4) + "} option 2",
          "Play 'Dplc' {'null': " + kSelection + ", 'T   ': " + DocumentID(9) +
              ", 'Nm  ': \"__Lumak_Temp__\"} option 2",
          "Play 'slct' {'null': " + DocumentID(9) + "} option 2"}},
        {"DuplicateDocument whose restore fails",
         [&](kvtest::TestHost& host) {
             scriptIDs(host);
             host.ScriptPlay(kEventDuplicate, {});
             // The channel is deleted even though loading the selection failed, and the call still
             // reports success, because the duplicate itself was made.
             host.ScriptPlay(kEventSet, {kHostError, std::nullopt});
         },
         [] { return DuplicateDocument(); },
         {idGet, "Play 'Dplc' {'null': ['Dcmn' 'Ordn' 'Trgt']} option 2", idGet,
          "Play 'slct' {'null': " + DocumentID(4) + "} option 2",
          "Play 'Dplc' {'null': " + kSelection + ", 'T   ': " + DocumentID(9) +
              ", 'Nm  ': \"__Lumak_Temp__\"} option 2",
          "Play 'slct' {'null': " + DocumentID(9) + "} option 2", restore[0], restore[1]}},
        {"ResizeDocument",
         [&](kvtest::TestHost& host) {
             host.ScriptPlay(kEventDuplicate, {});
             scriptRestore(host);
         },
         [] { return ResizeDocument(200, 100, 150.0); }, {parkHere, imageSize, restore[0], restore[1]}},
        {"ResizeDocument without selection",
         [](kvtest::TestHost& host) { host.ScriptPlay(kEventDuplicate, {kNoSelection, std::nullopt}); },
         [] { return ResizeDocument(200, 100, 150.0); }, {parkHere, imageSize}},
        {"ResizeDocument whose restore fails",
         [](kvtest::TestHost& host) {
             host.ScriptPlay(kEventDuplicate, {});
             // Unlike in DuplicateDocument, a failed restore ends the call here: the delete is not
             // sent and the host's code is returned.
             host.ScriptPlay(kEventSet, {kHostError, std::nullopt});
         },
         [] { return ResizeDocument(200, 100, 150.0); }, {parkHere, imageSize, restore[0]}, kHostError},
        {"ResizeDocument whose resize fails",
         [](kvtest::TestHost& host) {
             host.ScriptPlay(kEventDuplicate, {});
             // A failed resize returns its code at once, with neither restore play sent.
             host.ScriptPlay(kEventImageSize, {kHostError, std::nullopt});
         },
         [] { return ResizeDocument(200, 100, 150.0); }, {parkHere, imageSize}, kHostError},
    });
}

bool HasTempChannel(const kvtest::EditorDocument& document)
{
    return std::find(document.channels.begin(), document.channels.end(), kTempChannelName) !=
           document.channels.end();
}

// Uses the emulated host without scripted answers, so these tests see what the requests do to the
// documents and not just their text.
class PSActionsDocumentFilesHost : public kvtest::TestHostFixture {
protected:
    kvtest::EditorDocument& DocumentWithSelection()
    {
        kvtest::EditorDocument& document = host.App().AddDocument("source");
        document.selection = MakeEnumeratedItem(kKeyTo, kEnumTypeOrdinal, kEnumAll);
        return document;
    }
};

TEST_F(PSActionsDocumentFilesHost, DuplicateCarriesTheSelectionAndBecomesTheTarget)
{
    // Kept because the duplicate becomes the target; the source is found again by this ID below.
    const int32_t sourceID = DocumentWithSelection().id;
    ASSERT_EQ(DuplicateDocument(), 0) << testing::PrintToString(host.App().unhandled);
    kvtest::EditorDocument* duplicate = host.App().TargetDocument();
    ASSERT_NE(duplicate, nullptr);
    EXPECT_NE(duplicate->id, sourceID);
    EXPECT_TRUE(duplicate->selection.has_value());
    // The copy held the channel for a while and must have lost it again; the source must not have
    // received it at all.
    EXPECT_FALSE(HasTempChannel(*duplicate));
    EXPECT_FALSE(HasTempChannel(*host.App().FindDocument(sourceID)));
}

TEST_F(PSActionsDocumentFilesHost, DuplicateWithoutSelectionStillMakesTheTarget)
{
    const int32_t sourceID = host.App().AddDocument("plain").id;
    ASSERT_EQ(DuplicateDocument(), 0);
    ASSERT_NE(host.App().TargetDocument(), nullptr);
    EXPECT_NE(host.App().TargetDocument()->id, sourceID);
    EXPECT_FALSE(host.App().TargetDocument()->selection.has_value());
}

TEST_F(PSActionsDocumentFilesHost, ResizeKeepsTheSelection)
{
    kvtest::EditorDocument& document = DocumentWithSelection();
    // The resize works on the document itself, so the reference taken above shows the new size.
    ASSERT_EQ(ResizeDocument(200, 160, 144.0), 0) << testing::PrintToString(host.App().unhandled);
    EXPECT_EQ(document.width, 200);
    EXPECT_EQ(document.height, 160);
    EXPECT_EQ(document.resolution, 144.0);
    EXPECT_TRUE(document.selection.has_value());
    EXPECT_FALSE(HasTempChannel(document));
}

TEST_F(PSActionsDocumentFilesHost, JpegSaveLeavesTheDocumentAt8Bits)
{
    kvtest::EditorDocument& document = host.App().AddDocument("deep");
    document.depth = 16;
    kvtest::WriteFileText(SaveFile(), "");
    ASSERT_EQ(SaveDocument(SaveFile().c_str(), kSaveFormatJPEG, 12, 1), 0);
    // The conversion from 16 to 8 bits is played on the open document ahead of the save and is not
    // undone, although the file is saved as a copy.
    EXPECT_EQ(document.depth, 8);
}

// Registered before the tests run. SaveFile is called only inside the row functions, so the folder
// is not made until a row is run.
const bool kRegistered = kvtest::RegisterSweepRows(kvtest::WithDocument({
    // (The own-format save goes on past a failed format read, which the request table checks.)
    {"SaveDocument JPEG", ScriptSave, [] { return SaveDocument(SaveFile().c_str(), kSaveFormatJPEG, 12, 1); }, {}},
    {"SaveDocument layered", ScriptSave, [] { return SaveDocument(SaveFile().c_str(), kSaveFormatLayered, 0, 3); }, {}},
    {"SaveDocument TIFF", ScriptSave, [] { return SaveDocument(SaveFile().c_str(), kSaveFormatTIFF, 1, 1); }, {}},
    {"ResizeDocument", nullptr, [] { return ResizeDocument(50, 40, 72.0); }, {}},
    // Without a selection, so that no step after a failure is one whose failure goes unreported.
    {"DuplicateDocument",
     [](kvtest::TestHost& host) {
         // The first answer is for the document and the second for its selection, as in the
         // request table.
         host.ScriptPlay(kEventDuplicate, {});
         host.ScriptPlay(kEventDuplicate, {kNoSelection, std::nullopt});
     },
     [] { return DuplicateDocument(); }, {}},
}));

} // namespace
