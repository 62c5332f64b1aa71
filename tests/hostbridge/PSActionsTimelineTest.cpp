/*
 * Checks the timeline members in two ways. The request table compares the calls a member makes on
 * the host with exact expected lines, while the rows registered at static initialisation have the
 * sweep fail its suite calls one after another.
 */
#include <gtest/gtest.h>

#include "PSActionsRequestTable.h"
#include "hostbridge/PSActionsTimeline.h"
#include "hosttest/MemberSweep.h"

namespace {

void ScriptPlays(kvtest::TestHost& host)
{
    // Event 0 matches whatever event is played, so the same set-up serves rows with different
    // events.
    host.ScriptPlay(0, {});
}

TEST(PSActionsTimeline, RequestsFollowTheirPart)
{
    kvtest::CheckRequestTable({
        {"SetMoveInFrame", ScriptPlays, [] { return SetMoveInFrame(); }, {"Play \"moveInTime\" {} option 2"}},
        {"SetMoveOutFrame", ScriptPlays, [] { return SetMoveOutFrame(); }, {"Play \"moveOutTime\" {} option 2"}},
        {"GoToNextFrame", ScriptPlays, [] { return GoToNextFrame(); },
         {"Play \"nextFrame\" {\"toNextWholeSecond\": false} option 2"}},
        {"SetCurrentFrame", ScriptPlays, [] { return SetCurrentFrame(2, 0); },
         {"Play 'setd' {'null': ['Prpr' prop \"time\" > \"timeline\"], "
          "'T   ': \"timecode\" {\"seconds\": 2, \"frame\": 0}} option 2"}},
        {"SetCurrentFrame passes the frame unchanged", ScriptPlays, [] { return SetCurrentFrame(1, 90); },
         {"Play 'setd' {'null': ['Prpr' prop \"time\" > \"timeline\"], "
          "'T   ': \"timecode\" {\"seconds\": 1, \"frame\": 90}} option 2"}},
    });
}

// The bool exists only for its initialiser, which adds the rows before any test runs. The empty
// last field selects the default expectation: the injected code, or -1 for a refused suite.
const bool kRegistered = kvtest::RegisterSweepRows(kvtest::WithDocument({
    {"SetMoveInFrame", nullptr, [] { return SetMoveInFrame(); }, {}},
    {"SetMoveOutFrame", nullptr, [] { return SetMoveOutFrame(); }, {}},
    {"GoToNextFrame", nullptr, [] { return GoToNextFrame(); }, {}},
    {"SetCurrentFrame", nullptr, [] { return SetCurrentFrame(2, 0); }, {}},
}));

} // namespace
