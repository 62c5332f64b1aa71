/*
 * Checks the calls that read the timeline position, the video layer flag and the working profile
 * name, and those that convert to or assign a profile. A request table compares what each call
 * sends to the host. Reader rows then queue prepared answers on a test host and check the values
 * read from them, including missing keys and wrong types. At the end, rows are registered for a
 * sweep that injects failures into the same calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "PSActionsRequestTable.h"
#include "hostbridge/PSActionsAnimation.h"
#include "hosttest/MemberSweep.h"
#include "hosttest/TestHostFixture.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

using kvtest::Answer;
using kvtest::Failure;
using kvtest::kApplication;
using kvtest::kTargetLayer;
using kvtest::PropertyGet;

// Neither success nor the cancel code, so a row that expects it shows that the host's result came
// through unchanged.
constexpr OSErr kHostError = -25;
// The convert and assign rows expect this result to be turned into 0.
constexpr OSErr kUserCanceled = -128;
// Any non-zero result: the host's own answer for a missing or wrong-typed key.
constexpr int32_t kAnyFailure = INT32_MIN;

// Compares exactly, except that kAnyFailure accepts every non-zero result, for rows where the code
// is the host's choice.
void ExpectResult(int32_t actual, int32_t expected)
{
    if (expected == kAnyFailure)
        EXPECT_NE(actual, 0);
    else
        EXPECT_EQ(actual, expected);
}

const std::string kTargetDocumentRef = "['Dcmn' 'Ordn' 'Trgt']";

TEST(PSActionsAnimation, RequestsFollowTheirPart)
{
    // Makes the setup step of a row: one play that ends with the given result and returns nothing
    // else.
    const auto scriptPlay = [](OSErr result) {
        return [result](kvtest::TestHost& host) { host.ScriptPlay(0, {result, std::nullopt}); };
    };
    const std::string convert = "Play \"convertToProfile\" {'null': " + kTargetDocumentRef +
                                ", 'T   ': \"Working RGB\", 'Inte': 'Inte' 'Clrm', 'MpBl': true, 'Dthr': true} option 2";
    const std::string assign =
        "Play \"assignProfile\" {'null': " + kTargetDocumentRef + ", \"profile\": \"Working RGB\", \"manage\": false} option 2";
    // A row holds its name, the setup, the call, the requests expected and, if it is not 0, the
    // result. The empty answers are enough for the time and video readers, because a missing key
    // counts as success there. Rows with no setup and an empty request list show that the call
    // gives up with -1 before it asks the host.
    kvtest::CheckRequestTable({
        {"GetCurrentFrame", [](kvtest::TestHost& host) { host.ScriptGet(0, Answer({})); },
         [] { int s = 0, f; double r; return GetCurrentFrame(s, f, r); }, {PropertyGet("\"time\"", "\"timeline\"")}},
        {"GetWorkInFrame", [](kvtest::TestHost& host) { host.ScriptGet(0, Answer({})); },
         [] { int s = 0, f; double r; return GetWorkInFrame(s, f, r); }, {PropertyGet("\"workInTime\"", "\"timeline\"")}},
        {"GetWorkOutFrame", [](kvtest::TestHost& host) { host.ScriptGet(0, Answer({})); },
         [] { int s = 0, f; double r; return GetWorkOutFrame(s, f, r); }, {PropertyGet("\"workOutTime\"", "\"timeline\"")}},
        {"GetIsVideoLayer", [](kvtest::TestHost& host) { host.ScriptGet(0, Answer({})); },
         [] { unsigned char v; return GetIsVideoLayer(v); }, {PropertyGet("\"videoLayer\"", kTargetLayer)}},
        {"GetWorkingProfile RGB", [](kvtest::TestHost& host) { host.ScriptGet(0, Failure(kHostError)); },
         [] { std::string v; return GetWorkingProfile(v, 3); }, {PropertyGet("\"colorSettings\"", kApplication)},
         kHostError},
        {"GetWorkingProfile of a 16-bit mode asks nothing", nullptr,
         [] { std::string v; return GetWorkingProfile(v, 11); }, {}, -1},
        {"ConvertToICCProfile", scriptPlay(0), [] { return ConvertToICCProfile("Working RGB"); }, {convert}},
        {"ConvertToICCProfile cancelled is success", scriptPlay(kUserCanceled),
         [] { return ConvertToICCProfile("Working RGB"); }, {convert}},
        {"ConvertToICCProfile failing", scriptPlay(kHostError), [] { return ConvertToICCProfile("Working RGB"); },
         {convert}, kHostError},
        {"AssignICCProfile", scriptPlay(0), [] { return AssignICCProfile("Working RGB"); }, {assign}},
        {"AssignICCProfile cancelled is success", scriptPlay(kUserCanceled),
         [] { return AssignICCProfile("Working RGB"); }, {assign}},
        {"AssignICCProfile without a name", nullptr, [] { return AssignICCProfile(nullptr); }, {}, -1},
    });
}

// Rows whose answers name keys by string identifier, made through the host's map before the
// member asks for the same strings.
struct HostReaderRow {
    std::string name;
    std::function<std::vector<kvtest::ScriptedAnswer>(kvtest::TestHost&)> answers;
    // Makes the call and checks its outputs; it runs after the answers have been queued.
    std::function<void()> check;
};

// Runs each row on a host of its own with one document, so that neither queued answers nor string
// identifiers reach the next row.
void CheckHostReaders(const std::vector<HostReaderRow>& rows)
{
    for (const HostReaderRow& row : rows) {
        SCOPED_TRACE(row.name);
        kvtest::TestHost host;
        host.App().AddDocument("reader");
        for (kvtest::ScriptedAnswer& answer : row.answers(host))
            host.ScriptGet(0, std::move(answer));
        row.check();
        // Holds for failing rows as well: a reader has to give back what it obtained from the host
        // on its error paths too.
        EXPECT_EQ(host.Live(), kvtest::LiveCounts{});
        EXPECT_TRUE(host.Misuses().empty());
    }
}

// An answer holding the time object under "time", its items made by `items`.
std::function<std::vector<kvtest::ScriptedAnswer>(kvtest::TestHost&)> TimeAnswer(
    std::function<ActionItemList(kvtest::TestHost&)> items)
{
    // `items` is captured by value because the function returned here runs after TimeAnswer has
    // ended, once the row has its host.
    return [items](kvtest::TestHost& host) {
        const DescriptorKeyID time = host.TypeID("time");
        return std::vector<kvtest::ScriptedAnswer>{
            Answer({MakeObjectItem(time, typeObject, host.TypeID("timecode"), items(host))})};
    };
}

// 1 h 2 min 3 s make 3600 + 120 + 3 = 3723 seconds, the sum the rows below expect.
ActionItemList FullTime(kvtest::TestHost& host)
{
    return {MakeIntegerItem(host.TypeID("hours"), 1), MakeIntegerItem(host.TypeID("minutes"), 2),
            MakeIntegerItem(host.TypeID("seconds"), 3), MakeIntegerItem(host.TypeID("frame"), 4),
            MakeFloatItem(host.TypeID("frameRate"), 30.0)};
}

// The seconds go in as well as out, so `secondsIn` sets their start value. Frame and rate start at
// -7, which no answer contains, so a row that expects -7 shows that the output was not written.
std::function<void()> ExpectTime(int secondsIn, int32_t result, int seconds, int frame, double rate)
{
    return [=] {
        int readSeconds = secondsIn, readFrame = -7;
        double readRate = -7.0;
        ExpectResult(GetCurrentFrame(readSeconds, readFrame, readRate), result);
        EXPECT_EQ(readSeconds, seconds);
        EXPECT_EQ(readFrame, frame);
        EXPECT_EQ(readRate, rate);
    };
}

TEST(PSActionsAnimation, TimeReaderAddsUpTheHostsTime)
{
    // The time is added to the seconds passed in: starting from 10, the full time gives 10 + 3723
    // = 3733. Absent items leave their outputs alone, and an answer with no time object at all is
    // a success that changes nothing.
    CheckHostReaders({
        {"whole time", TimeAnswer(FullTime), ExpectTime(0, 0, 3723, 4, 30.0)},
        {"added to the seconds given", TimeAnswer(FullTime), ExpectTime(10, 0, 3733, 4, 30.0)},
        {"without frame and rate",
         TimeAnswer([](kvtest::TestHost& host) {
             return ActionItemList{MakeIntegerItem(host.TypeID("seconds"), 5)};
         }),
         ExpectTime(0, 0, 5, -7, -7.0)},
        {"a key the host cannot name is skipped",
         TimeAnswer([](kvtest::TestHost& host) {
             // The unnamed key stands first, so the 60 seconds from the one minute show that the
             // reader goes on past it.
             return ActionItemList{MakeStringItem(PIFourCC("Xtra"), "?"), MakeIntegerItem(host.TypeID("minutes"), 1)};
         }),
         ExpectTime(0, 0, 60, -7, -7.0)},
        {"no time object is no time", [](kvtest::TestHost&) { return std::vector{Answer({})}; },
         ExpectTime(8, 0, 8, -7, -7.0)},
        {"time that is no object",
         [](kvtest::TestHost& host) { return std::vector{Answer({MakeIntegerItem(host.TypeID("time"), 3)})}; },
         ExpectTime(8, kAnyFailure, 8, -7, -7.0)},
        {"frame of the wrong type",
         TimeAnswer([](kvtest::TestHost& host) {
             // The seconds item is valid, yet the caller keeps 8 and not 8 + 5 = 13: a failure in
             // one item must not leave a partial sum behind.
             return ActionItemList{MakeIntegerItem(host.TypeID("seconds"), 5), MakeStringItem(host.TypeID("frame"), "4")};
         }),
         ExpectTime(8, kAnyFailure, 8, -7, -7.0)},
        {"failed get", [](kvtest::TestHost&) { return std::vector{Failure(kHostError)}; },
         ExpectTime(8, kHostError, 8, -7, -7.0)},
    });
}

// The flag starts at 9, neither of the two results, so a flag left untouched on failure can be
// told from one set to 0.
std::function<void()> ExpectVideo(int32_t result, unsigned char flag)
{
    return [=] {
        unsigned char isVideo = 9;
        ExpectResult(GetIsVideoLayer(isVideo), result);
        EXPECT_EQ(isVideo, flag);
    };
}

TEST(PSActionsAnimation, VideoLayerIsAnObjectUnderItsKey)
{
    // Presence decides, not content: an empty object under the key gives 1 and a missing key gives
    // 0, both with success. A value of another type, even a true boolean, is an error and leaves
    // the flag as it was.
    CheckHostReaders({
        {"video object",
         [](kvtest::TestHost& host) {
             return std::vector{Answer({MakeObjectItem(host.TypeID("videoLayer"), typeObject, kClassLayer, {})})};
         },
         ExpectVideo(0, 1)},
        {"no object", [](kvtest::TestHost&) { return std::vector{Answer({})}; }, ExpectVideo(0, 0)},
        {"unreadable object",
         [](kvtest::TestHost& host) { return std::vector{Answer({MakeBooleanItem(host.TypeID("videoLayer"), 1)})}; },
         ExpectVideo(kAnyFailure, 9)},
        {"failed get", [](kvtest::TestHost&) { return std::vector{Failure(kHostError)}; }, ExpectVideo(kHostError, 9)},
    });
}

// Wraps the items in an object under "colorSettings", the shape in which the profile reader
// expects them.
std::function<std::vector<kvtest::ScriptedAnswer>(kvtest::TestHost&)> SettingsAnswer(ActionItemList (*items)(kvtest::TestHost&))
{
    return [items](kvtest::TestHost& host) {
        return std::vector{Answer({MakeObjectItem(host.TypeID("colorSettings"), typeObject, kClassColorSpace, items(host))})};
    };
}

// Holds no CMYK entry; the row for mode 4 relies on that to fail.
ActionItemList WorkingSpaces(kvtest::TestHost& host)
{
    return {MakeStringItem(host.TypeID("workingRGB"), "Working RGB"),
            MakeStringItem(host.TypeID("workingGray"), "Working Gray")};
}

// The string starts as "<" because the name is appended, not assigned: success gives "<Working
// RGB", and a failure must leave just "<".
std::function<void()> ExpectProfile(int mode, int32_t result, const std::string& name)
{
    return [=] {
        std::string read = "<";
        ExpectResult(GetWorkingProfile(read, mode), result);
        EXPECT_EQ(read, name);
    };
}

TEST(PSActionsAnimation, WorkingProfileNameByMode)
{
    CheckHostReaders({
        {"RGB", SettingsAnswer(WorkingSpaces), ExpectProfile(3, 0, "<Working RGB")},
        {"gray", SettingsAnswer(WorkingSpaces), ExpectProfile(1, 0, "<Working Gray")},
        {"CMYK missing", SettingsAnswer(WorkingSpaces), ExpectProfile(4, kAnyFailure, "<")},
        {"settings not an object",
         [](kvtest::TestHost& host) { return std::vector{Answer({MakeIntegerItem(host.TypeID("colorSettings"), 1)})}; },
         ExpectProfile(3, kAnyFailure, "<")},
    });
}

// Initialising this constant registers the rows before the tests run. A row holds a name, the
// setup, the call and a function giving the result expected for an injected failure; an empty one
// stands where a row has no special case.
const bool kRegistered = kvtest::RegisterSweepRows(kvtest::WithDocument({
    {"GetCurrentFrame",
     [](kvtest::TestHost& host) {
         for (auto& answer : TimeAnswer(FullTime)(host))
             host.ScriptGet(0, std::move(answer));
     },
     [] { int s = 0, f; double r; return GetCurrentFrame(s, f, r); },
     // A key the host cannot name is skipped, not an error.
     [](const kvtest::InjectedFailure& failure) {
         // The reader drops the item whose key cannot be named and still returns 0; other injected
         // failures keep the default expectation.
         return failure.call == "Control.TypeIDToStringID" ? 0 : kvtest::DefaultExpectedResult(failure);
     },
     false},
    {"GetIsVideoLayer",
     [](kvtest::TestHost& host) {
         host.ScriptGet(0, Answer({MakeObjectItem(host.TypeID("videoLayer"), typeObject, kClassLayer, {})}));
     },
     [] { unsigned char v; return GetIsVideoLayer(v); }, {}},
    {"GetWorkingProfile",
     [](kvtest::TestHost& host) {
         for (auto& answer : SettingsAnswer(WorkingSpaces)(host))
             host.ScriptGet(0, std::move(answer));
     },
     [] { std::string v; return GetWorkingProfile(v, 3); }, {}},
    {"ConvertToICCProfile", nullptr, [] { return ConvertToICCProfile("sRGB"); }, {}},
    {"AssignICCProfile", nullptr, [] { return AssignICCProfile("sRGB"); }, {}},
}));

} // namespace
