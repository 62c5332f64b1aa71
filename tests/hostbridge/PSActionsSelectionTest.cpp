/*
 * Checks the selection, channel and mask functions from three sides: the exact request text they
 * send, how they turn scripted answers into results and out-parameters, and what they change in
 * the test host's document. The first two use the row tables, where each row gets its own host;
 * the fixture tests instead let the host act on the requests and then inspect its document.
 * Registration at the end adds the same functions to the shared failure sweep during static
 * initialization, so no test here starts that sweep.
 */
#include <gtest/gtest.h>

#include "PSActionsRequestTable.h"
#include "hostbridge/PSActionsSelection.h"
#include "hosttest/MemberSweep.h"
#include "hosttest/TestHostFixture.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

using kvtest::Answer;
using kvtest::Failure;
using kvtest::kTargetDocument;
using kvtest::kTargetLayer;
using kvtest::PropertyGet;

// The failure code used in scripted answers. Rows expect this same value back, which shows that
// the functions pass the host's code on and do not replace it with one of their own.
constexpr OSErr kHostError = -25;

// Builds one expected line, for example Play 'Dlt ' {'null': ['Chnl' #5]} option 2. The option is
// fixed here, so every row that uses this helper also requires that its request was played with
// option 2.
std::string Play(const std::string& event, const std::string& keys)
{
    return "Play " + event + " {" + keys + "} option 2";
}

// These are joined during static initialization. That works because the header defines the inline
// kTargetLayer earlier in this translation unit, so it is already constructed.
const std::string kTargetLayerMask = "['Chnl' 'Chnl' 'Msk ' > " + kTargetLayer + "]";
const std::string kMaskBelow = "['Chnl' 'Chnl' 'Msk ' > 'Lyr ' 'Ordn' 'Bckw']";
// Has no brackets of its own, unlike the two masks above: the rows add a container and the
// brackets, so one text serves both the target layer and the layer below.
const std::string kVectorMask = "'Path' 'Path' \"vectorMask\"";

// Queues the two answers in the order SelectImageChannels asks for them, mode and then depth.
// Answers are handed out in sequence, so swapping these lines would give the mode request an
// integer item under the depth key.
void ScriptMode(kvtest::TestHost& host, DescriptorEnumID mode, int32_t depth)
{
    host.ScriptGet(0, Answer({MakeEnumeratedItem(kKeyMode, kEnumTypeColorSpace, mode)}));
    host.ScriptGet(0, Answer({MakeIntegerItem(kKeyDepth, depth)}));
}

TEST(PSActionsSelection, RequestsFollowTheirPart)
{
    // The two reads that come before the play in SelectImageChannels. The row with a failed mode
    // expects only the first of them, so an error there must end the function before it reads the
    // depth or plays anything.
    const std::string modeGets[] = {PropertyGet("'Md  '", kTargetDocument), PropertyGet("'Dpth'", kTargetDocument)};
    // Lines are compared as whole strings, so the order of keys in a descriptor matters too.
    // Several rows mark where a function changes branch: only the exact name "RGB" becomes the
    // composite enumeration, while "rgb" and "RVB" are sent as names; NewChannel sends an empty
    // name as an empty string but leaves the name key out for null; CopyLayerMaskFrom addresses
    // layer 0 as the background and 7 by identifier. A row that gives no result expects 0.
    kvtest::CheckRequestTable({
        {"SelectAll", nullptr, [] { return SelectAll(); },
         {Play("'setd'", "'null': ['Chnl' prop 'fsel'], 'T   ': 'Ordn' 'Al  '")}},
        {"SelectNone", nullptr, [] { return SelectNone(); },
         {Play("'setd'", "'null': ['Chnl' prop 'fsel'], 'T   ': 'Ordn' 'None'")}},
        {"PasteImage", [](kvtest::TestHost& host) { host.ScriptPlay(kEventPaste, {}); },
         [] { return PasteImage(); }, {Play("'past'", "'AntA': 'Annt' 'Anno'")}},
        {"NewChannel named", nullptr, [] { return NewChannel("Focus"); },
         {Play("'Mk  '", "'Nw  ': 'Chnl' {'Nm  ': \"Focus\"}")}},
        {"NewChannel empty name", nullptr, [] { return NewChannel(""); },
         {Play("'Mk  '", "'Nw  ': 'Chnl' {'Nm  ': \"\"}")}},
        {"NewChannel without name", nullptr, [] { return NewChannel(nullptr); },
         {Play("'Mk  '", "'Nw  ': 'Chnl' {}")}},
        {"DeleteChannel", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return DeleteChannel(5); }, {Play("'Dlt '", "'null': ['Chnl' #5]")}},
        {"SelectChannel RGB is the composite", nullptr, [] { return SelectChannel("RGB"); },
         {Play("'slct'", "'null': ['Chnl' 'Chnl' 'RGB ']")}},
        {"SelectChannel rgb is a name", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return SelectChannel("rgb"); }, {Play("'slct'", "'null': ['Chnl' \"rgb\"]")}},
        {"SelectChannel RVB is a name", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return SelectChannel("RVB"); }, {Play("'slct'", "'null': ['Chnl' \"RVB\"]")}},
        {"SelectChannel by index", nullptr, [] { return SelectChannel(1); },
         {Play("'slct'", "'null': ['Chnl' #1]")}},
        {"SelectImageChannels gray", [](kvtest::TestHost& host) { ScriptMode(host, kEnumGrayscale, 16); },
         [] { return SelectImageChannels(); },
         {modeGets[0], modeGets[1], Play("'slct'", "'null': ['Chnl' 'Chnl' 'Blck'], 'MkVs': true")}},
        {"SelectImageChannels duotone", [](kvtest::TestHost& host) {
             // Duotone has no channel enumeration in the expected request: the channel is
             // addressed by index 0, where gray uses 'Blck' and Lab uses 'Lab '.
             ScriptMode(host, kEnumDuotone, 8);
             host.ScriptPlay(0, {});
         },
         [] { return SelectImageChannels(); },
         {modeGets[0], modeGets[1], Play("'slct'", "'null': ['Chnl' #0], 'MkVs': true")}},
        {"SelectImageChannels Lab", [](kvtest::TestHost& host) {
             // Here the depth is 16 and for duotone it is 8, but the depth does not appear in
             // either expected play; only the mode shows in the channel reference.
             ScriptMode(host, kEnumLabColor, 16);
             host.ScriptPlay(0, {});
         },
         [] { return SelectImageChannels(); },
         {modeGets[0], modeGets[1], Play("'slct'", "'null': ['Chnl' 'Chnl' 'Lab '], 'MkVs': true")}},
        {"SelectImageChannels failed mode plays nothing",
         [](kvtest::TestHost& host) { host.ScriptGet(0, Failure(kHostError)); },
         [] { return SelectImageChannels(); }, {modeGets[0]}, kHostError},
        {"DeleteLayerMask", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return DeleteLayerMask(); }, {Play("'Dlt '", "'null': " + kTargetLayerMask)}},
        {"DeleteVectorMask", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return DeleteVectorMask(); },
         {Play("'Dlt '", "'null': [" + kVectorMask + " > " + kTargetLayer + "]")}},
        {"SelectLayerMask", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return SelectLayerMask(); }, {Play("'slct'", "'null': ['Chnl' 'Chnl' 'Msk '], 'MkVs': false")}},
        {"AddLayerMask hiding all", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return AddLayerMask(false); },
         {Play("'Mk  '", "'At  ': ['Chnl' 'Chnl' 'Msk '], 'Nw  ': class 'Chnl', 'Usng': 'UsrM' 'HdAl'")}},
        {"AddLayerMask revealing all", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return AddLayerMask(true); },
         {Play("'Mk  '", "'At  ': ['Chnl' 'Chnl' 'Msk '], 'Nw  ': class 'Chnl', 'Usng': 'UsrM' 'RvlA'")}},
        {"CopyLayerMaskFrom", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return CopyLayerMaskFrom(7); },
         {Play("'Mk  '", "'Nw  ': class 'Chnl', 'At  ': " + kTargetLayerMask +
                             ", 'Usng': ['Chnl' 'Chnl' 'Msk ' > 'Lyr ' id 7], 'Dplc': true")}},
        {"CopyLayerMaskFrom background", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return CopyLayerMaskFrom(0); },
         {Play("'Mk  '", "'Nw  ': class 'Chnl', 'At  ': " + kTargetLayerMask +
                             ", 'Usng': ['Chnl' 'Chnl' 'Msk ' > 'Lyr ' prop 'Bckg'], 'Dplc': true")}},
        {"CopyLayerMaskBelow", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return CopyLayerMaskBelow(); },
         {Play("'Mk  '", "'Nw  ': class 'Chnl', 'At  ': " + kTargetLayerMask + ", 'Usng': " + kMaskBelow +
                             ", 'Dplc': true")}},
        {"CopyVectorMaskBelow", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return CopyVectorMaskBelow(); },
         {Play("'Mk  '", "'null': ['Path'], 'At  ': [" + kVectorMask + " > " + kTargetLayer + "], 'Usng': [" +
                             kVectorMask + " > 'Lyr ' 'Ordn' 'Bckw'], 'Dplc': true")}},
        {"CreateClippingMask", [](kvtest::TestHost& host) { host.ScriptPlay(0, {}); },
         [] { return CreateClippingMask(); }, {Play("'GrpL'", "'null': [" + kTargetLayer + "]")}},
        {"GetTargetChannel", [](kvtest::TestHost& host) { host.ScriptGet(0, Answer({MakeStringItem(kKeyChannelName, "RGB")})); },
         [] { std::string v; return GetTargetChannel(v); }, {PropertyGet("'ChnN'", "'Chnl' 'Ordn' 'Trgt'")}},
        {"GetChannelCount", nullptr, [] { int v; return GetChannelCount(v); },
         {PropertyGet("'NmbO'", kTargetDocument)}},
        {"GetLayerMaskStatus", [](kvtest::TestHost& host) { host.ScriptGet(0, Answer({})); },
         [] { unsigned char a, b; return GetLayerMaskStatus(a, b); },
         {PropertyGet("'UsrM'", kTargetLayer)}},
    });
}

TEST(PSActionsSelection, ReadersConvertTheHostsAnswers)
{
    // Makes the check for one row. The returned lambda runs later, inside CheckReaderTable, so it
    // must hold the expected values by copy; references to these parameters would dangle by then.
    const auto maskStatus = [](int32_t result, unsigned char hasMask, unsigned char enabled) {
        return [=] {
            // Both start at 9, a value no row expects, so a path that returns without writing an
            // out-parameter fails the row. This covers the failed read too, which must still set
            // both to 0.
            unsigned char has = 9, on = 9;
            EXPECT_EQ(GetLayerMaskStatus(has, on), result);
            EXPECT_EQ(has, hasMask);
            EXPECT_EQ(on, enabled);
        };
    };
    // A boolean under the mask key means that there is a mask, and its value says whether the mask
    // is enabled, so a stored 0 gives 1 and 0. An absent key or one of another type counts as no
    // mask and still succeeds. The other readers are stricter: a missing name is an error that
    // leaves the caller's text alone, and a count of the wrong type is an error that resets 9 to
    // 0. A name of 400 characters is cut to 255.
    kvtest::CheckReaderTable({
        {"mask enabled", {Answer({MakeBooleanItem(kKeyUserMask, 1)})}, maskStatus(0, 1, 1)},
        {"mask disabled", {Answer({MakeBooleanItem(kKeyUserMask, 0)})}, maskStatus(0, 1, 0)},
        {"no mask key", {Answer({})}, maskStatus(0, 0, 0)},
        {"mask key of another type", {Answer({MakeIntegerItem(kKeyUserMask, 1)})}, maskStatus(0, 0, 0)},
        {"failed get", {Failure(kHostError)}, maskStatus(kHostError, 0, 0)},
        {"channel name at most 255", {Answer({MakeStringItem(kKeyChannelName, std::string(400, 'c'))})},
         [] { std::string name = "old"; EXPECT_EQ(GetTargetChannel(name), 0); EXPECT_EQ(name, std::string(255, 'c')); }},
        {"channel name missing", {Answer({})},
         [] { std::string name = "old"; EXPECT_NE(GetTargetChannel(name), 0); EXPECT_EQ(name, "old"); }},
        {"channel count", {Answer({MakeIntegerItem(kKeyNumberOfChannels, 4)})},
         [] { int count = 0; EXPECT_EQ(GetChannelCount(count), 0); EXPECT_EQ(count, 4); }},
        {"channel count wrong type keeps 0", {Answer({MakeBooleanItem(kKeyNumberOfChannels, 1)})},
         [] { int count = 9; EXPECT_NE(GetChannelCount(count), 0); EXPECT_EQ(count, 0); }},
    });
}

class PSActionsSelectionHost : public kvtest::TestHostFixture {};

TEST_F(PSActionsSelectionHost, ChannelEventsChangeTheDocument)
{
    // The steps build on each other: the channel has to exist before it can be selected, and it
    // has to be selected before its name can be read back. They use ASSERT so that the first
    // failure stops the test instead of causing misleading ones further down.
    kvtest::EditorDocument& document = host.App().AddDocument("channels");
    ASSERT_EQ(NewChannel("Focus"), 0);
    ASSERT_EQ(document.channels, std::vector<std::string>{"Focus"});
    ASSERT_EQ(SelectChannel("Focus"), 0);
    std::string name;
    ASSERT_EQ(GetTargetChannel(name), 0);
    EXPECT_EQ(name, "Focus");
    // The document's only channel is "Focus", so this succeeds without a channel called "RGB".
    // Selecting the composite leaves the target channel name empty.
    ASSERT_EQ(SelectChannel("RGB"), 0);
    EXPECT_TRUE(document.targetChannel.empty());
    // The selection must be present here before SelectNone runs, otherwise its absence afterwards
    // would prove nothing.
    ASSERT_EQ(SelectAll(), 0);
    EXPECT_TRUE(document.selection.has_value());
    ASSERT_EQ(SelectNone(), 0);
    EXPECT_FALSE(document.selection.has_value());
}

TEST_F(PSActionsSelectionHost, MaskStatusOfTheTargetLayer)
{
    kvtest::EditorDocument& document = host.App().AddDocument("masks");
    kvtest::EditorLayer& layer = host.App().AddLayer(document, "masked");
    // A disabled mask is the case that tells the two outputs apart: with an enabled mask both
    // would be 1, and mixing them up would go unnoticed.
    layer.hasMask = true;
    layer.maskEnabled = false;
    // Each starts as the opposite of what is expected, so neither check can pass on a value that
    // was left untouched.
    unsigned char hasMask = 0, enabled = 1;
    ASSERT_EQ(GetLayerMaskStatus(hasMask, enabled), 0);
    EXPECT_EQ(hasMask, 1);
    EXPECT_EQ(enabled, 0);
}

// The initializer runs for its effect; the bool only gives the call a place at namespace scope.
// The rows pass through WithDocument, so even those with a null set-up start with a document open.
// They script no answers of their own, unlike many rows in the request table.
const bool kRegistered = kvtest::RegisterSweepRows(kvtest::WithDocument({
    {"SelectAll", nullptr, [] { return SelectAll(); }, {}},
    {"SelectNone", nullptr, [] { return SelectNone(); }, {}},
    {"PasteImage", nullptr, [] { return PasteImage(); }, {}},
    {"NewChannel", nullptr, [] { return NewChannel("Focus"); }, {}},
    {"DeleteChannel", nullptr, [] { return DeleteChannel(4); }, {}},
    {"SelectChannel name", nullptr, [] { return SelectChannel("Alpha 1"); }, {}},
    {"SelectChannel RGB", nullptr, [] { return SelectChannel("RGB"); }, {}},
    {"SelectChannel index", nullptr, [] { return SelectChannel(1); }, {}},
    {"SelectImageChannels", nullptr, [] { return SelectImageChannels(); }, {}},
    {"DeleteLayerMask", nullptr, [] { return DeleteLayerMask(); }, {}},
    {"DeleteVectorMask", nullptr, [] { return DeleteVectorMask(); }, {}},
    {"SelectLayerMask", nullptr, [] { return SelectLayerMask(); }, {}},
    {"AddLayerMask", nullptr, [] { return AddLayerMask(true); }, {}},
    {"CopyLayerMaskFrom", nullptr, [] { return CopyLayerMaskFrom(3); }, {}},
    {"CopyLayerMaskBelow", nullptr, [] { return CopyLayerMaskBelow(); }, {}},
    {"CopyVectorMaskBelow", nullptr, [] { return CopyVectorMaskBelow(); }, {}},
    {"CreateClippingMask", nullptr, [] { return CreateClippingMask(); }, {}},
    {"GetTargetChannel", nullptr, [] { std::string v; return GetTargetChannel(v); }, {}},
    {"GetChannelCount", nullptr, [] { int v; return GetChannelCount(v); }, {}},
    // Its second read is allowed to fail without failing the member.
    {"GetLayerMaskStatus", nullptr, [] { unsigned char a, b; return GetLayerMaskStatus(a, b); },
     [](const kvtest::InjectedFailure& failure) {
         // Agrees with the reader table, where a mask key holding an integer gives result 0 and no
         // mask. Failures injected into any other call keep the default expectation.
         return failure.call == "Descriptor.GetBoolean" ? 0 : kvtest::DefaultExpectedResult(failure);
     }},
}));

} // namespace
