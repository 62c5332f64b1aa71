/*
 * Reads timeline times, the video state of a layer and the working colour profiles from the host,
 * and converts or assigns a document's colour profile. The three frame readers share
 * GetAnimationFrame and differ in the timeline property they ask for. The two profile calls share
 * PlayProfileEvent, which builds the descriptor, lets the caller add its keys and then plays the
 * event. Failures inside a PSActionsRun body come back as a nonzero result.
 */
#include "hostbridge/PSActionsAnimation.h"

#include <array>
#include <string_view>

#include "hostbridge/PSActionsRequests.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

constexpr int32_t kResultUserCanceled = -128;

// A part whose key the time object lacks stays 0 and adds nothing to the total.
struct TimeParts {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
};

// The string identifier of a key; false when the host cannot name it. One byte of the buffer is
// kept back, so the name is terminated whatever the host writes.
bool KeyName(DescriptorKeyID key, std::array<char, 256>& name)
{
    // The caller reuses one buffer for all keys, so clearing it also removes the tail of a longer
    // earlier name. Without this, an unterminated "frame" written over "frameRate" would still
    // read as "frameRate".
    name.fill('\0');
    return sPSActionControl->TypeIDToStringID(key, name.data(), name.size() - 1) == 0;
}

// Reads the one key of a time object that `name` names into the parts or the out-parameters.
void ReadTimeKey(PIActionDescriptor time, DescriptorKeyID key, std::string_view name, TimeParts& parts,
                 int& frame, double& frameRate)
{
    // Whole names are compared, so "frame" does not catch "frameRate". A key with any other name
    // is skipped without an error.
    if (name == "hours")
        parts.hours = PSGetInteger(time, key);
    else if (name == "minutes")
        parts.minutes = PSGetInteger(time, key);
    else if (name == "seconds")
        parts.seconds = PSGetInteger(time, key);
    else if (name == "frame")
        frame = PSGetInteger(time, key);
    else if (name == "frameRate")
        PSCheck(sPSActionDescriptor->GetFloat(time, key, &frameRate));
}

// Asks the timeline for the property named by timeStringID and walks the returned object by index,
// because its keys are recognised by their string names. frame and frameRate keep the caller's
// values when the object has no such key.
int32_t GetAnimationFrame(const char* timeStringID, int& seconds, int& frame, double& frameRate)
{
    return PSActionsRun([&] {
        TimeParts parts;
        const DescriptorKeyID timeKey = PSStringID(timeStringID);
        const DescriptorClassID timeline = PSStringID("timeline");
        Auto_Desc result(false);
        PSGetProperty(result, timeKey, [&](PIActionReference reference) {
            PSCheck(sPSActionReference->PutClass(reference, timeline));
        });
        // No time object is no time; one that cannot be read is an error.
        if (PSHasKey(result, timeKey)) {
            Auto_Desc time(false);
            DescriptorClassID classID = 0;
            PSCheck(sPSActionDescriptor->GetObject(result, timeKey, &classID, time.receive()));
            uint32_t count = 0;
            PSCheck(sPSActionDescriptor->GetCount(time, &count));
            std::array<char, 256> name{};
            for (uint32_t index = 0; index < count; ++index) {
                DescriptorKeyID key = 0;
                PSCheck(sPSActionDescriptor->GetKey(time, index, &key));
                if (KeyName(key, name))
                    ReadTimeKey(time, key, name.data(), parts, frame, frameRate);
            }
        }
        // Wrapping 32-bit arithmetic: the parts are the host's and may be anything.
        const uint32_t total = static_cast<uint32_t>(parts.hours) * 3600u +
                               static_cast<uint32_t>(parts.minutes) * 60u +
                               static_cast<uint32_t>(parts.seconds);
        // The total is added to what the caller passed in, so seconds must be initialised.
        // Starting from 0, a time of 1 hour, 2 minutes and 3 seconds gives 3600 + 120 + 3 = 3723.
        seconds = static_cast<int>(static_cast<uint32_t>(seconds) + total);
    });
}

// The string identifier of the working-space key of an image mode, or null.
const char* WorkingProfileKeyOf(int mode)
{
    switch (mode) {
    case 1:
        return "workingGray";
    case 3:
        return "workingRGB";
    case 4:
        return "workingCMYK";
    default:
        return nullptr;
    }
}

// Plays the profile event with 'null' = the target document and the keys that `putKeys` puts.
// The play's own result is answered, a cancel by the user counted as success.
template <typename PutKeys>
int32_t PlayProfileEvent(const char* eventStringID, const char* profileName, PutKeys&& putKeys)
{
    int32_t played = 0;
    const int32_t built = PSActionsRun([&] {
        PSRequire(profileName != nullptr);
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull,
                          [](PIActionReference reference) { PSPutTarget(reference, kClassDocument); });
        putKeys(descriptor.get());
        const DescriptorEventID event = PSStringID(eventStringID);
        // The play has its own PSActionsRun so that its result lands in played, while a failure to
        // build the descriptor lands in built. Thus -128 is turned into success when the play
        // answers it, but not when an earlier step does.
        played = PSActionsRun([&] { PSPlay(event, descriptor); });
    });
    if (built != 0)
        return built;
    return played == kResultUserCanceled ? 0 : played;
}

} // namespace

int32_t GetCurrentFrame(int& seconds, int& frame, double& frameRate)
{
    return GetAnimationFrame("time", seconds, frame, frameRate);
}

int32_t GetWorkInFrame(int& seconds, int& frame, double& frameRate)
{
    return GetAnimationFrame("workInTime", seconds, frame, frameRate);
}

int32_t GetWorkOutFrame(int& seconds, int& frame, double& frameRate)
{
    return GetAnimationFrame("workOutTime", seconds, frame, frameRate);
}

int32_t GetIsVideoLayer(unsigned char& isVideo)
{
    return PSActionsRun([&] {
        const DescriptorKeyID videoLayer = PSStringID("videoLayer");
        Auto_Desc result(false);
        PSGetProperty(result, videoLayer,
                      [](PIActionReference reference) { PSPutTarget(reference, kClassLayer); });
        // A layer without the key is a normal answer: 0, with success. If the key is there but its
        // object cannot be read, the call fails and isVideo keeps its old value.
        if (!PSHasKey(result, videoLayer)) {
            isVideo = 0;
            return;
        }
        Auto_Desc video(false);
        DescriptorClassID classID = 0;
        PSCheck(sPSActionDescriptor->GetObject(result, videoLayer, &classID, video.receive()));
        isVideo = 1;
    });
}

int32_t GetWorkingProfile(std::string& name, int mode)
{
    // Modes other than 1, 3 and 4 end here with -1, before the host is asked and with name
    // untouched. Mode 3, for example, goes on to read "workingRGB" from the application's colour
    // settings.
    const char* workingKey = WorkingProfileKeyOf(mode);
    if (!workingKey)
        return -1;
    return PSActionsRun([&] {
        const DescriptorKeyID colorSettings = PSStringID("colorSettings");
        Auto_Desc result(false);
        PSGetProperty(result, colorSettings,
                      [](PIActionReference reference) { PSPutTarget(reference, kClassApplication); });
        Auto_Desc settings(false);
        DescriptorClassID classID = 0;
        PSCheck(sPSActionDescriptor->GetObject(result, colorSettings, &classID, settings.receive()));
        PSGetUTF8String(settings, PSStringID(workingKey), name);
    });
}

// Converting recalculates pixel values for the new profile, which is why intent, black mapping and
// dither are sent here. AssignICCProfile has no such keys, because assigning leaves the pixel
// numbers as they are.
int32_t ConvertToICCProfile(const char* profileName)
{
    return PlayProfileEvent("convertToProfile", profileName, [&](PIActionDescriptor descriptor) {
        PSCheck(sPSActionDescriptor->PutString(descriptor, kKeyTo, profileName));
        PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kKeyIntent, kEnumTypeIntent,
                                                   kEnumColorimetric));
        PSCheck(sPSActionDescriptor->PutBoolean(descriptor, kKeyMapBlack, true));
        PSCheck(sPSActionDescriptor->PutBoolean(descriptor, kKeyDither, true));
    });
}

int32_t AssignICCProfile(const char* profileName)
{
    return PlayProfileEvent("assignProfile", profileName, [&](PIActionDescriptor descriptor) {
        PSCheck(sPSActionDescriptor->PutString(descriptor, PSStringID("profile"), profileName));
        PSCheck(sPSActionDescriptor->PutBoolean(descriptor, PSStringID("manage"), false));
    });
}
