/*
 * Checks the history and snapshot calls by the requests they send, by how they convert scripted
 * answers, and by their effect on the host's own history. Most of the expected texts are put
 * together from small helpers, because the requests share the same option reference and play
 * format. The central case is DeletePreviousHistory, which reads an option, may switch it on,
 * deletes and then puts the option back. Rows for the sweep are registered during static
 * initialisation, as in the other tests of this binary.
 */
#include <gtest/gtest.h>

#include <string>

#include "PSActionsRequestTable.h"
#include "hostbridge/PSActionsHistory.h"
#include "hosttest/MemberSweep.h"
#include "hosttest/TestHostFixture.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

using kvtest::Answer;
using kvtest::Failure;
using kvtest::kApplication;

constexpr OSErr kHostError = -25;

// Gives the text the host records for a play event. Play("'Cler'", "x") becomes: Play 'Cler' {x}
// option 2.
std::string Play(const std::string& event, const std::string& keys)
{
    return "Play " + event + " {" + keys + "} option 2";
}

// These strings build on each other, so their order in the file matters: namespace constants are
// initialised from top to bottom, and kOptionsGet needs a finished kOptions.
const std::string kOptions = "['Prpr' prop 'HstP' > " + kApplication + "]";
const std::string kOptionsGet = "Get " + kOptions;
// Ends right after the name key, so a test appends just the quoted snapshot name.
const std::string kSnapshotKeys =
    "'null': ['SnpS'], 'From': ['HstS' prop 'CrnH'], 'Usng': 'HstS' 'FllD', 'Nm  ': ";

// Expected request for switching the non-linear option, used both for turning it on before a
// deletion and for restoring it.
std::string SetNonLinear(bool on)
{
    return Play("'setd'", "'null': " + kOptions + ", 'T   ': 'CHsP' {'NnLn': " + (on ? "true" : "false") + "}");
}

// The options arrive as an object nested under the history preferences key, so a reader has to
// unwrap that object before it can look for its own key.
kvtest::ScriptedAnswer OptionsAnswer(ActionItemList options)
{
    return Answer({MakeObjectItem(kKeyHistoryPreferences, typeObject, kClassHistoryPreferences, std::move(options))});
}

// Scripts four plays that succeed, with 0 in place of an event code so that they serve whichever
// event comes. The longest row using it plays three, so unused answers may remain.
void ScriptAllPlays(kvtest::TestHost& host)
{
    for (int i = 0; i < 4; ++i)
        host.ScriptPlay(0, {});
}

TEST(PSActionsHistory, RequestsFollowTheirPart)
{
    // Makes a set-up for the DeletePreviousHistory rows: the option read answers with the given
    // state, and the plays after it succeed.
    const auto nonLinear = [](PIBoolean on) {
        return [on](kvtest::TestHost& host) {
            host.ScriptGet(0, OptionsAnswer({MakeBooleanItem(kKeyNonLinear, on)}));
            ScriptAllPlays(host);
        };
    };
    const std::string deletePrevious = Play("'Dlt '", "'null': ['HstS' 'Ordn' 'Prvs']");
    // With the option off, DeletePreviousHistory switches it on, deletes and switches it off; with
    // the option on it only deletes. SetNonLinearHistoryEnabled(7) shows that a nonzero argument
    // is sent as true.
    kvtest::CheckRequestTable({
        {"CreateSnapshot named", ScriptAllPlays, [] { return CreateSnapshot("before"); },
         {Play("'Mk  '", kSnapshotKeys + "\"before\"")}},
        {"SelectSnapshot", ScriptAllPlays, [] { return SelectSnapshot("before"); },
         {Play("'slct'", "'null': ['SnpS' \"before\"]")}},
        {"DeleteSnapshot", ScriptAllPlays, [] { return DeleteSnapshot("before"); },
         {Play("'Dlt '", "'null': ['SnpS' \"before\"]")}},
        {"ClearHistory", ScriptAllPlays, [] { return ClearHistory(); },
         {Play("'Cler'", "'null': ['Prpr' prop 'HsSt' > 'Dcmn' 'Ordn' 'Trgt']")}},
        {"SelectHistory negative offset", ScriptAllPlays, [] { return SelectHistory(-3); },
         {Play("'slct'", "'null': ['HstS' offset -3]")}},
        {"DeleteLastHistory shows a hidden layer",
         [](kvtest::TestHost& host) {
             // A visibility of 0 makes DeleteLastHistory select the target layer and show it after
             // the deletion.
             host.ScriptGet(0, Answer({MakeBooleanItem(kKeyVisible, 0)}));
             ScriptAllPlays(host);
         },
         [] { return DeleteLastHistory(-1); },
         {Play("'Dlt '", "'null': ['HstS' prop 'CrnH']"), kvtest::PropertyGet("'Vsbl'", kvtest::kTargetLayer),
          Play("'slct'", "'null': [" + kvtest::kTargetLayer + "]"),
          Play("'Shw '", "'null': [" + kvtest::kTargetLayer + "]")}},
        {"DeleteLastHistory whose target step fails",
         [](kvtest::TestHost& host) {
             // Here the visibility read fails after the deletion was played, so neither the select
             // nor the show event may follow.
             host.ScriptGet(0, Failure(kHostError));
             ScriptAllPlays(host);
         },
         [] { return DeleteLastHistory(-1); },
         {Play("'Dlt '", "'null': ['HstS' prop 'CrnH']"), kvtest::PropertyGet("'Vsbl'", kvtest::kTargetLayer)}},
        {"SetMaxHistory", nullptr, [] { return SetMaxHistory(40); },
         {Play("'setd'", "'null': " + kOptions + ", 'T   ': 'CHsP' {'MxmS': 40}")}},
        {"GetMaxHistory", nullptr, [] { int v; return GetMaxHistory(v); }, {kOptionsGet}},
        {"SetNonLinearHistoryEnabled", nullptr, [] { return SetNonLinearHistoryEnabled(7); }, {SetNonLinear(true)}},
        {"GetNonLinearHistoryEnabled", nullptr, [] { unsigned char v; return GetNonLinearHistoryEnabled(v); },
         {kOptionsGet}},
        {"DeletePreviousHistory with non-linear history off", nonLinear(0), [] { return DeletePreviousHistory(); },
         {kOptionsGet, SetNonLinear(true), deletePrevious, SetNonLinear(false)}},
        {"DeletePreviousHistory with non-linear history on", nonLinear(1), [] { return DeletePreviousHistory(); },
         {kOptionsGet, deletePrevious}},
        {"DeletePreviousHistory whose deletion fails",
         [](kvtest::TestHost& host) {
             // Option off, switching on succeeds, deletion fails, restoring succeeds. The option
             // must be put back even after the failure, and the result is the deletion's error,
             // not the success of the restore.
             host.ScriptGet(0, OptionsAnswer({MakeBooleanItem(kKeyNonLinear, 0)}));
             host.ScriptPlay(0, {});
             host.ScriptPlay(0, {kHostError, std::nullopt});
             host.ScriptPlay(0, {});
         },
         [] { return DeletePreviousHistory(); },
         {kOptionsGet, SetNonLinear(true), deletePrevious, SetNonLinear(false)}, kHostError},
        {"DeletePreviousHistory whose option read fails",
         [](kvtest::TestHost& host) { host.ScriptGet(0, Failure(kHostError)); },
         [] { return DeletePreviousHistory(); }, {kOptionsGet}, kHostError},
    });
}

// The two readers treat failure differently. GetMaxHistory resets its variable to 0, whether the
// get fails, the key is missing or the options are not an object; GetNonLinearHistoryEnabled keeps
// the old 7 when the type is wrong. A boolean of 3 is stored as 3.
TEST(PSActionsHistory, ReadersConvertTheHostsAnswers)
{
    kvtest::CheckReaderTable({
        {"maximum present", {OptionsAnswer({MakeIntegerItem(kKeyMaximumStates, 50)})},
         [] { int count = 9; EXPECT_EQ(GetMaxHistory(count), 0); EXPECT_EQ(count, 50); }},
        {"maximum missing keeps 0", {OptionsAnswer({})},
         [] { int count = 9; EXPECT_NE(GetMaxHistory(count), 0); EXPECT_EQ(count, 0); }},
        {"options not an object keeps 0", {Answer({MakeIntegerItem(kKeyHistoryPreferences, 50)})},
         [] { int count = 9; EXPECT_NE(GetMaxHistory(count), 0); EXPECT_EQ(count, 0); }},
        {"failed get keeps 0", {Failure(kHostError)},
         [] { int count = 9; EXPECT_EQ(GetMaxHistory(count), kHostError); EXPECT_EQ(count, 0); }},
        {"non-linear stored unchanged", {OptionsAnswer({MakeBooleanItem(kKeyNonLinear, 3)})},
         [] { unsigned char on = 0; EXPECT_EQ(GetNonLinearHistoryEnabled(on), 0); EXPECT_EQ(on, 3); }},
        {"non-linear wrong type left alone", {OptionsAnswer({MakeIntegerItem(kKeyNonLinear, 1)})},
         [] { unsigned char on = 7; EXPECT_NE(GetNonLinearHistoryEnabled(on), 0); EXPECT_EQ(on, 7); }},
    });
}

class PSActionsHistoryHost : public kvtest::TestHostFixture {};

// Every generated name takes the next number, also when its play fails.
TEST_F(PSActionsHistoryHost, GeneratedSnapshotNamesCount)
{
    host.App().AddDocument("history");
    // Only the first play is set to fail; the second gets its own scripted success below.
    host.ScriptPlay(kEventMake, {kHostError, std::nullopt});
    // A std::string variable selects the form of CreateSnapshot that generates a name and writes
    // it back, while a literal selects the named form. The old text is replaced even though the
    // play fails.
    std::string first = "old";
    EXPECT_EQ(CreateSnapshot(first), kHostError);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    ASSERT_EQ(first.rfind("__pt_", 0), 0u);
    // Other tests in the process may have taken numbers already, so the first one is read from the
    // name. For "__pt_7__" the text from index 5 is "7__", and std::stoi stops at the underscore
    // and gives 7.
    const int number = std::stoi(first.substr(5));
    EXPECT_EQ(first, "__pt_" + std::to_string(number) + "__");
    std::string second;
    host.ScriptPlay(kEventMake, {});
    EXPECT_EQ(CreateSnapshot(second), 0);
    EXPECT_EQ(second, "__pt_" + std::to_string(number + 1) + "__");
    // The name handed back to the caller must be the one sent to the host.
    EXPECT_EQ(kvtest::RequestTexts(host).back(), Play("'Mk  '", kSnapshotKeys + "\"" + second + "\""));
}

TEST_F(PSActionsHistoryHost, HistoryOptionsRoundTrip)
{
    kvtest::EditorDocument& document = host.App().AddDocument("history");
    document.history = {"Open", "Brush", "Blur"};
    // An index from zero, so the current state is the last of the three.
    document.currentHistory = 2;
    ASSERT_EQ(SetMaxHistory(33), 0);
    int count = 0;
    ASSERT_EQ(GetMaxHistory(count), 0);
    EXPECT_EQ(count, 33);
    // Leaves the option off, which sends DeletePreviousHistory through its longer path: switch on,
    // delete, restore.
    ASSERT_EQ(SetNonLinearHistoryEnabled(0), 0);
    EXPECT_EQ(DeletePreviousHistory(), 0) << testing::PrintToString(host.App().unhandled);
    // One of the three states is gone; which one is not checked.
    EXPECT_EQ(document.history.size(), 2u);
    // Starts at 1, so the 0 below must come from the host and proves that the option was restored.
    unsigned char on = 1;
    ASSERT_EQ(GetNonLinearHistoryEnabled(on), 0);
    EXPECT_EQ(on, 0);
}

// The rows give no expected requests. Both forms of CreateSnapshot are listed, since they are
// separate overloads.
const bool kRegistered = kvtest::RegisterSweepRows(kvtest::WithDocument({
    {"CreateSnapshot named", nullptr, [] { return CreateSnapshot("a"); }, {}},
    {"CreateSnapshot generated", nullptr, [] { std::string v; return CreateSnapshot(v); }, {}},
    {"SelectSnapshot", nullptr, [] { return SelectSnapshot("a"); }, {}},
    {"DeleteSnapshot", nullptr, [] { return DeleteSnapshot("a"); }, {}},
    {"ClearHistory", nullptr, [] { return ClearHistory(); }, {}},
    {"SelectHistory", nullptr, [] { return SelectHistory(-1); }, {}},
    {"SetMaxHistory", nullptr, [] { return SetMaxHistory(10); }, {}},
    {"GetMaxHistory", nullptr, [] { int v; return GetMaxHistory(v); }, {}},
    {"SetNonLinearHistoryEnabled", nullptr, [] { return SetNonLinearHistoryEnabled(1); }, {}},
    {"GetNonLinearHistoryEnabled", nullptr, [] { unsigned char v; return GetNonLinearHistoryEnabled(v); }, {}},
    // With non-linear history on, so that no restore follows a failure.
    {"DeletePreviousHistory", [](kvtest::TestHost& host) { host.App().nonLinearHistory = true; },
     [] { return DeletePreviousHistory(); }, {}},
}));

} // namespace
