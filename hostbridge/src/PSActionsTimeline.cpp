/*
 * Moves through the host's timeline and sets its in and out points by playing action events,
 * looked up by string identifier except for the plain set event. The operations run inside
 * PSActionsRun, so a failed lookup or a refused key ends them before the event is played.
 */
#include "hostbridge/PSActionsTimeline.h"

#include "hostbridge/PSActionsRequests.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

// Plays the timeline event of the string identifier with an empty descriptor (not none).
int32_t PlayTimelineEvent(const char* eventStringID)
{
    return PSActionsRun([&] {
        const DescriptorEventID event = PSStringID(eventStringID);
        Auto_Desc descriptor;
        PSPlay(event, descriptor);
    });
}

} // namespace

int32_t SetMoveInFrame()
{
    return PlayTimelineEvent("moveInTime");
}

int32_t SetMoveOutFrame()
{
    return PlayTimelineEvent("moveOutTime");
}

int32_t GoToNextFrame()
{
    return PSActionsRun([] {
        const DescriptorKeyID toNextWholeSecond = PSStringID("toNextWholeSecond");
        const DescriptorEventID nextFrame = PSStringID("nextFrame");
        Auto_Desc descriptor;
        // False asks for a step of one frame instead of a jump to the next whole second.
        PSCheck(sPSActionDescriptor->PutBoolean(descriptor, toNextWholeSecond, false));
        PSPlay(nextFrame, descriptor);
    });
}

int32_t SetCurrentFrame(int seconds, int frame)
{
    return PSActionsRun([&] {
        Auto_Ref currentTime;
        // The property element goes in first, then the class that owns it: the time of the
        // timeline.
        PSPutPropertyElement(currentTime, PSStringID("time"));
        PSCheck(sPSActionReference->PutClass(currentTime, PSStringID("timeline")));
        Auto_Desc time;
        // Second 2, frame 5 is sent as two separate fields, with no conversion to a total frame
        // count.
        PSCheck(sPSActionDescriptor->PutInteger(time, PSStringID("seconds"), seconds));
        PSCheck(sPSActionDescriptor->PutInteger(time, PSStringID("frame"), frame));
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyNull, currentTime));
        PSCheck(sPSActionDescriptor->PutObject(descriptor, kKeyTo, PSStringID("timecode"), time));
        PSPlay(kEventSet, descriptor);
    });
}
