/*
 * Checks the document calls against a test host from both ends. One table compares the requests a
 * call sends, in order, with their expected text; the reader tables feed scripted answers and
 * check the return code and what the output variable holds afterwards. Some fixture tests let the
 * host's own documents answer, so that a change made by one call is read back through another. The
 * rows at the end are registered during static initialisation and run later by the sweep test of
 * the same binary.
 */
#include <gtest/gtest.h>

#include "PSActionsRequestTable.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "support/TestFiles.h"
#include "hostbridge/PSActionsDocuments.h"
#include "hosttest/CallText.h"
#include "hosttest/MemberSweep.h"
#include "hosttest/TestHostFixture.h"

namespace {

using kvtest::Answer;
using kvtest::Failure;
using kvtest::kApplication;
using kvtest::kTargetDocument;
using kvtest::PropertyGet;

// Differs from the -1 that the calls return for their own failures, so a test can tell a host
// error passed through unchanged from one made by the call itself.
constexpr OSErr kHostError = -25;

// A row holds a name, an optional set-up of the host, the call and the request texts expected in
// that order. The values read into the local variables are not looked at here; the reader tests do
// that.
TEST(PSActionsDocuments, RequestsFollowTheirPart)
{
    // The picture itself is not written by this test. The folder matters, because OpenDocument
    // plays nothing for a path whose folder does not exist.
    const std::string file = kvtest::MakeTempDir("open") + "/picture.tif";
    // Order counts where a call sends several requests: mode comes before depth, and resolution
    // before width and height. Scripted answers in the tests below must follow the same order. The
    // GetDocumentID row adds a second document first, so that index 2 has something to name.
    kvtest::CheckRequestTable({
        {"GetImageDepth", nullptr, [] { int v; return GetImageDepth(v); },
         {PropertyGet("'Dpth'", kTargetDocument)}},
        {"GetIsDirty", nullptr, [] { unsigned char v; return GetIsDirty(v); },
         {PropertyGet("'IsDr'", kTargetDocument)}},
        {"GetDocumentHasSelection",
         [](kvtest::TestHost& host) { host.ScriptGet(0, Answer({MakeBooleanItem(kKeySelection, 0)})); },
         [] { unsigned char v; return GetDocumentHasSelection(v); },
         {PropertyGet("'fsel'", kTargetDocument)}},
        {"GetDocumentFormat", nullptr, [] { std::string v; return GetDocumentFormat(v); },
         {PropertyGet("'Fmt '", kTargetDocument)}},
        {"GetCurrentDocumentID", nullptr, [] { int v; return GetCurrentDocumentID(v); },
         {PropertyGet("'DocI'", kTargetDocument)}},
        {"GetDocumentID", [](kvtest::TestHost& host) { host.App().AddDocument("second"); },
         [] { int v; return GetDocumentID(2, v); }, {PropertyGet("'DocI'", "'Dcmn' #2")}},
        {"GetDocumentCount", nullptr, [] { int v; return GetDocumentCount(v); },
         {PropertyGet("'NmbD'", kApplication)}},
        {"GetDocumentMode", nullptr, [] { unsigned int v; return GetDocumentMode(v); },
         {PropertyGet("'Md  '", kTargetDocument), PropertyGet("'Dpth'", kTargetDocument)}},
        {"GetDocumentSize", nullptr, [] { int w, h; double r; return GetDocumentSize(w, h, r); },
         {PropertyGet("'Rslt'", kTargetDocument), PropertyGet("'Wdth'", kTargetDocument),
          PropertyGet("'Hght'", kTargetDocument)}},
        {"CloseDocument", nullptr, [] { return CloseDocument(); },
         {"Play 'Cls ' {'Svng': 'YsN ' 'N   '} option 2"}},
        {"SetImageDepth", nullptr, [] { return SetImageDepth(16); },
         {"Play 'CnvM' {'Dpth': 16} option 2"}},
        {"SetCurrentDocumentID", nullptr, [] { return SetCurrentDocumentID(1); },
         {"Play 'slct' {'null': ['Dcmn' id 1]} option 2"}},
        {"NewDocument", nullptr, [] { return NewDocument(640, 480, 16, kClassRGBColorMode, kEnumWhite); },
         {"Play 'Mk  ' {'Nw  ': 'Dcmn' {'Md  ': class 'RGBM', 'Wdth': '#Rlt' 640, 'Hght': '#Rlt' 480, "
          "'Rslt': '#Rsl' 72, 'Fl  ': 'Fl  ' 'Wht ', 'Dpth': 16}} option 2"}},
        {"OpenDocument", [](kvtest::TestHost& host) {
             // The open event is answered by script, so the document count has to be scripted as
             // well: 1 before the play and 2 after it, which OpenDocument takes as proof that a
             // document was added.
             host.ScriptPlay(kEventOpen, {});
             host.ScriptGet(0, Answer({MakeIntegerItem(kKeyNumberOfDocuments, 1)}));
             host.ScriptGet(0, Answer({MakeIntegerItem(kKeyNumberOfDocuments, 2)}));
         },
         [file] { return OpenDocument(file.c_str()); },
         {PropertyGet("'NmbD'", kApplication), "Play 'Opn ' {'null': alias} option 2",
          PropertyGet("'NmbD'", kApplication)}},
    });
}

// Each output variable starts with a value that no correct result would give, so a failed row
// shows whether the call left it alone or reset it. The calls differ: after a failure the depth
// stays 7, an id becomes -1 and a count becomes 0.
TEST(PSActionsDocuments, ReadersConvertTheHostsAnswers)
{
    // Conversion is strict about type but not about value. The string "16" is refused as a depth,
    // while a dirty flag of 2 comes back as 2 and is not reduced to 1. A format of 300 characters
    // is cut to its first 255 and still counts as success.
    kvtest::CheckReaderTable({
        {"depth present", {Answer({MakeIntegerItem(kKeyDepth, 16)})},
         [] { int depth = 0; EXPECT_EQ(GetImageDepth(depth), 0); EXPECT_EQ(depth, 16); }},
        {"depth missing", {Answer({})},
         [] { int depth = 7; EXPECT_NE(GetImageDepth(depth), 0); EXPECT_EQ(depth, 7); }},
        {"depth wrong type", {Answer({MakeStringItem(kKeyDepth, "16")})},
         [] { int depth = 7; EXPECT_NE(GetImageDepth(depth), 0); EXPECT_EQ(depth, 7); }},
        {"id failed get keeps -1", {Failure(kHostError)},
         [] { int id = 9; EXPECT_EQ(GetCurrentDocumentID(id), kHostError); EXPECT_EQ(id, -1); }},
        {"id missing keeps -1", {Answer({})},
         [] { int id = 9; EXPECT_NE(GetDocumentID(1, id), 0); EXPECT_EQ(id, -1); }},
        {"id present", {Answer({MakeIntegerItem(kKeyDocumentID, 42)})},
         [] { int id = 9; EXPECT_EQ(GetDocumentID(1, id), 0); EXPECT_EQ(id, 42); }},
        {"count failed keeps 0", {Failure(kHostError)},
         [] { int count = 9; EXPECT_EQ(GetDocumentCount(count), kHostError); EXPECT_EQ(count, 0); }},
        {"dirty stored unchanged", {Answer({MakeBooleanItem(kKeyIsDirty, 2)})},
         [] { unsigned char dirty = 0; EXPECT_EQ(GetIsDirty(dirty), 0); EXPECT_EQ(dirty, 2); }},
        {"selection wrong type", {Answer({MakeIntegerItem(kKeySelection, 1)})},
         [] { unsigned char has = 5; EXPECT_NE(GetDocumentHasSelection(has), 0); EXPECT_EQ(has, 5); }},
        {"format at most 255 characters", {Answer({MakeStringItem(kKeyFormat, std::string(300, 'x'))})},
         [] { std::string format = "old"; EXPECT_EQ(GetDocumentFormat(format), 0); EXPECT_EQ(format, std::string(255, 'x')); }},
        {"format missing keeps text", {Answer({})},
         [] { std::string format = "old"; EXPECT_NE(GetDocumentFormat(format), 0); EXPECT_EQ(format, "old"); }},
    });
}

// One combination of colour mode and depth with the value GetDocumentMode must produce for it.
struct ModeCase {
    DescriptorEnumID mode;
    int32_t depth;
    // Zero stands for a combination without a bit of its own; the call still returns 0 for
    // success.
    unsigned int bit;
};

TEST(PSActionsDocuments, ModeBitNamesModeAndDepth)
{
    const DescriptorEnumID gray = kEnumGrayscale, rgb = kEnumRGBColor, cmyk = kEnumCMYKColor;
    const DescriptorEnumID duotone = kEnumDuotone, lab = kEnumLabColor;
    // Mode and depth together choose the bit, so the same mode gives unrelated values at different
    // depths: RGB yields 8 at depth 8, 2048 at 16 and 65536 at 32, but 0 at depth 1. Each nonzero
    // entry is a single bit.
    const ModeCase cases[] = {
        {gray, 8, 2u},      {gray, 16, 1024u},     {gray, 32, 131072u}, {rgb, 8, 8u},
        {rgb, 16, 2048u},   {rgb, 32, 65536u},     {cmyk, 8, 16u},      {cmyk, 16, 8192u},
        {cmyk, 32, 0u},     {duotone, 16, 32768u}, {lab, 8, 512u},      {lab, 32, 0u},
        {rgb, 1, 0u},       {kEnumIndexedColor, 8, 0u}, {kEnumMultichannel, 16, 0u},
    };
    std::vector<kvtest::ReaderRow> rows;
    for (const ModeCase& c : cases) {
        // The two answers are consumed in the order of the requests, mode first and depth second.
        // Swapping them would hand the depth item to the mode read.
        rows.push_back({kvtest::CodeText(c.mode) + " at " + std::to_string(c.depth),
                        {Answer({MakeEnumeratedItem(kKeyMode, kEnumTypeColorSpace, c.mode)}),
                         Answer({MakeIntegerItem(kKeyDepth, c.depth)})},
                        [bit = c.bit] {
                            // No case expects 77, so a call that returned success without writing
                            // its result would fail the row.
                            unsigned int read = 77;
                            EXPECT_EQ(GetDocumentMode(read), 0);
                            EXPECT_EQ(read, bit);
                        }});
    }
    // The mode was already read when the depth fails. The result must then be 0, neither the old
    // 77 nor a value derived from the mode alone, and the host's error is returned.
    rows.push_back({"failed depth read keeps 0",
                    {Answer({MakeEnumeratedItem(kKeyMode, kEnumTypeColorSpace, kEnumRGBColor)}),
                     Failure(kHostError)},
                    [] {
                        unsigned int read = 77;
                        EXPECT_EQ(GetDocumentMode(read), kHostError);
                        EXPECT_EQ(read, 0u);
                    }});
    kvtest::CheckReaderTable(rows);
}

// Builds the answer to a single property request whose value carries a unit, as resolution, width
// and height do.
kvtest::ScriptedAnswer UnitAnswer(DescriptorKeyID key, DescriptorUnitID unit, double value)
{
    return Answer({MakeUnitFloatItem(key, unit, value)});
}

// One set of host answers for GetDocumentSize. Width and height share a length unit, while the
// resolution has a unit of its own; its value is 300 in every row.
struct SizeCase {
    const char* name;
    DescriptorUnitID resolutionUnit;
    DescriptorUnitID lengthUnit;
    double widthValue, heightValue;
    // Expected return code: 0, or -1 when a unit cannot be converted.
    int32_t result;
    // Expected pixels. In failing cases these are -3, the value the variables start with, meaning
    // that the call must not touch them.
    int width, height;
};

// Lengths given in points are converted with the resolution: 240 points are 240 / 72 inches, which
// at 300 pixels per inch makes 1000 pixels, and 120 points make 500. Lengths already in pixels are
// just rounded, 999.5 up to 1000 and 499.4 down to 499.
TEST(PSActionsDocuments, SizeIsRoundedToPixels)
{
    // The last case passes the pixel unit for the resolution, which makes the call fail although
    // both lengths are in pixels already.
    const DescriptorUnitID px = unitPixels, pt = unitDistance, ppi = unitResolution;
    const SizeCase cases[] = {
        {"pixels", ppi, px, 1000.0, 500.0, 0, 1000, 500},
        {"pixels rounded half up", ppi, px, 999.5, 499.4, 0, 1000, 499},
        {"points at 300 ppi", ppi, pt, 240.0, 120.0, 0, 1000, 500},
        {"length in per cent", ppi, unitPercent, 50.0, 50.0, -1, -3, -3},
        {"resolution not per inch", px, px, 1000.0, 500.0, -1, -3, -3},
    };
    std::vector<kvtest::ReaderRow> rows;
    for (const SizeCase& c : cases)
        rows.push_back({c.name,
                        {UnitAnswer(kKeyResolution, c.resolutionUnit, 300.0),
                         UnitAnswer(kKeyWidth, c.lengthUnit, c.widthValue),
                         UnitAnswer(kKeyHeight, c.lengthUnit, c.heightValue)},
                        [c] {
                            // The row keeps its own copy of the case, since the loop variable is
                            // only a reference.
                            int width = -3, height = -3;
                            double resolution = 0;
                            EXPECT_EQ(GetDocumentSize(width, height, resolution), c.result);
                            // Holds for the failing cases too: the resolution is stored even when
                            // the lengths or its own unit are refused afterwards.
                            EXPECT_EQ(resolution, 300.0);
                            EXPECT_EQ(width, c.width);
                            EXPECT_EQ(height, c.height);
                        }});
    kvtest::CheckReaderTable(rows);
}

class PSActionsDocumentsHost : public kvtest::TestHostFixture {};

// A successful play is not enough for OpenDocument. It compares the document count before and
// after, and an unchanged count of 1 makes it return -1.
TEST_F(PSActionsDocumentsHost, OpenOfAFileTheHostAddsNoDocumentForFails)
{
    const std::string file = kvtest::MakeTempDir("open") + "/already.tif";
    host.ScriptPlay(kEventOpen, {});
    host.ScriptGet(0, Answer({MakeIntegerItem(kKeyNumberOfDocuments, 1)}));
    host.ScriptGet(0, Answer({MakeIntegerItem(kKeyNumberOfDocuments, 1)}));
    EXPECT_EQ(OpenDocument(file.c_str()), -1);
}

// Both paths must be refused before any event reaches the host, which the empty list of plays
// shows.
TEST_F(PSActionsDocumentsHost, OpenOfAPathWithoutFolderPlaysNothing)
{
    EXPECT_EQ(OpenDocument("no-folder.tif"), -1);
    EXPECT_TRUE(host.Plays().empty());
    // Only failure is required here, not a particular code, unlike the path without a folder,
    // which gives -1.
    EXPECT_NE(OpenDocument("/no/such/folder/x.tif"), 0);
    EXPECT_TRUE(host.Plays().empty());
}

// Runs the changing calls against the host's own documents, without scripted answers, and reads
// each effect back through the matching getter.
TEST_F(PSActionsDocumentsHost, DocumentEventsChangeTheHostsDocuments)
{
    kvtest::EditorDocument& first = host.App().AddDocument("first");
    // The id is copied at once; the steps after the second document is added need only the number.
    const int32_t firstID = first.id;
    host.App().AddDocument("second");
    // Makes the first document current, so the depth change and its read below both apply to it.
    ASSERT_EQ(SetCurrentDocumentID(firstID), 0);
    int current = 0;
    ASSERT_EQ(GetCurrentDocumentID(current), 0);
    EXPECT_EQ(current, firstID);
    ASSERT_EQ(SetImageDepth(16), 0);
    int depth = 0;
    ASSERT_EQ(GetImageDepth(depth), 0);
    EXPECT_EQ(depth, 16);
    // The counts are compared with each other, so the test does not depend on how many documents
    // the host holds at the start.
    int before = 0, after = 0;
    ASSERT_EQ(GetDocumentCount(before), 0);
    ASSERT_EQ(CloseDocument(), 0);
    ASSERT_EQ(GetDocumentCount(after), 0);
    EXPECT_EQ(after, before - 1);
    // The size read afterwards has no document index, so getting 64 by 32 also shows that the new
    // document became the current one.
    ASSERT_EQ(NewDocument(64, 32, 8, kClassRGBColorMode, kEnumWhite), 0);
    int width = 0, height = 0;
    double resolution = 0;
    ASSERT_EQ(GetDocumentSize(width, height, resolution), 0);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
}

TEST_F(PSActionsDocumentsHost, DocumentPathComesFromTheAlias)
{
    const std::string folder = kvtest::MakeTempDir("saved");
    kvtest::EditorDocument& document = host.App().AddDocument("saved");
    document.path = folder + "/saved.tif";
    // Puts a real file at the document's path before the path is asked for.
    kvtest::WriteFileText(document.path, "x");
    std::string path;
    // On failure the message lists what the host recorded as unhandled, which helps to find a
    // request it does not know.
    ASSERT_EQ(GetDocumentPath(path), 0) << testing::PrintToString(host.App().unhandled);
    EXPECT_EQ(path, document.path);
}

// The constant exists so that its initialiser runs before main and registers the rows; nothing
// reads it. WithDocument wraps the whole list, so a new row needs no set-up of its own unless it
// wants more than that, as GetDocumentPath does.
const bool kRegistered = kvtest::RegisterSweepRows(kvtest::WithDocument({
    {"GetImageDepth", nullptr, [] { int v; return GetImageDepth(v); }, {}},
    {"GetIsDirty", nullptr, [] { unsigned char v; return GetIsDirty(v); }, {}},
    {"GetDocumentHasSelection", nullptr, [] { unsigned char v; return GetDocumentHasSelection(v); }, {}},
    {"GetDocumentFormat", nullptr, [] { std::string v; return GetDocumentFormat(v); }, {}},
    {"GetCurrentDocumentID", nullptr, [] { int v; return GetCurrentDocumentID(v); }, {}},
    {"GetDocumentID", nullptr, [] { int v; return GetDocumentID(1, v); }, {}},
    {"GetDocumentCount", nullptr, [] { int v; return GetDocumentCount(v); }, {}},
    {"GetDocumentMode", nullptr, [] { unsigned int v; return GetDocumentMode(v); }, {}},
    {"GetDocumentSize", nullptr, [] { int w, h; double r; return GetDocumentSize(w, h, r); }, {}},
    {"CloseDocument", nullptr, [] { return CloseDocument(); }, {}},
    {"SetImageDepth", nullptr, [] { return SetImageDepth(16); }, {}},
    {"SetCurrentDocumentID", nullptr, [] { return SetCurrentDocumentID(1); }, {}},
    {"NewDocument", nullptr, [] { return NewDocument(64, 32, 8, kClassRGBColorMode, kEnumWhite); }, {}},
    {"OpenDocument", nullptr,
     [] {
         // A sweep invokes the row repeatedly. Being static, the path is made on the first call
         // and the same folder serves the later ones.
         static const std::string file = kvtest::MakeTempDir("sweep-open") + "/picture.tif";
         return OpenDocument(file.c_str());
     }, {}},
    {"GetDocumentPath",
     [](kvtest::TestHost& host) {
         // The folder is made once, but the file is written and the path assigned at every set-up.
         static const std::string file = kvtest::MakeTempDir("sweep-path") + "/picture.tif";
         kvtest::WriteFileText(file, "x");
         host.Document().path = file;
     },
     [] { std::string v; return GetDocumentPath(v); }, {}},
}));

} // namespace
