// Filters for the emulated host's tests. "Invert" (inside the selection, when the host delivers
// one) does its whole work at Start through the state
// advance, band by band, and records the number of bands as its parameters; "Invert By Continue"
// asks for the whole image at Start and inverts it at Continue; "Cancel" answers the user's
// cancel at Start; "Event Player" plays the event a test named at Start. The automation entry
// plays the "Invert" event with a result slot. Counters of the calls are read through
// InvertProbeCount.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "pluginapi/PIActions.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PIResultCodes.h"
#include "pluginapi/SPBasic.h"

namespace {

enum Counter { kFinishCalls, kContinueCalls, kBands, kPlayResult, kGotResult, kRectKept, kCount };
int32_t gCounters[kCount] = {};
char gPlayTarget[256] = "";

constexpr int16_t kDefaultBandRows = 7;
constexpr DescriptorKeyID kKeyBands = PI_FOURCC('B', 'n', 'd', 's');

template <class Suite>
const Suite* Acquire(const SPBasicSuite* basic, const char* name, int32_t version)
{
    const void* suite = nullptr;
    if (!basic || basic->AcquireSuite(name, version, &suite) != 0)
        return nullptr;
    return static_cast<const Suite*>(suite);
}

void InvertSample(const uint8_t* in, uint8_t* out, int32_t bytesPerSample)
{
    if (bytesPerSample == 1) {
        *out = static_cast<uint8_t>(255 - *in);
    } else if (bytesPerSample == 2) {
        uint16_t v;
        std::memcpy(&v, in, 2);
        v = static_cast<uint16_t>(32768 - std::min<uint16_t>(v, 32768));
        std::memcpy(out, &v, 2);
    } else if (bytesPerSample == 4) {
        float v;
        std::memcpy(&v, in, 4);
        v = 1.0f - v;
        std::memcpy(out, &v, 4);
    }
}

// True where a delivered selection mask leaves the pixel out (8-bit masks only).
bool Unselected(const FilterRecord* r, int row, int column)
{
    const auto* mask = static_cast<const uint8_t*>(r->maskData);
    return mask && r->inPlaneBytes == 1 && mask[row * r->maskRowBytes + column] < 128;
}

// Inverts what the host delivered for inRect into the buffer of outRect (the same rectangle),
// inside the selection when there is one.
void InvertDelivered(const FilterRecord* r)
{
    const int rows = r->inRect.bottom - r->inRect.top;
    const int columns = r->inRect.right - r->inRect.left;
    const int planes = r->inHiPlane - r->inLoPlane + 1;
    const auto* in = static_cast<const uint8_t*>(r->inData);
    auto* out = static_cast<uint8_t*>(r->outData);
    if (!in || !out)
        return;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            for (int plane = 0; plane < planes && !Unselected(r, row, column); ++plane)
                InvertSample(in + row * r->inRowBytes + column * r->inColumnBytes + plane * r->inPlaneBytes,
                             out + row * r->outRowBytes + column * r->outColumnBytes + plane * r->outPlaneBytes,
                             r->inPlaneBytes);
}

void Request(FilterRecord* r, const PIRect16& rect)
{
    r->inRect = r->outRect = r->maskRect = rect;
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = static_cast<int16_t>(r->planes - 1);
}

void RecordBands(FilterRecord* r, int32_t bands)
{
    auto* descriptors = Acquire<PSActionDescriptorProcs>(r->sSPBasic, kPSActionDescriptorSuite,
                                                         kPSActionDescriptorSuiteVersion2);
    PIActionDescriptor descriptor = nullptr;
    if (!descriptors || !r->descriptorParameters || descriptors->Make(&descriptor) != 0)
        return;
    PIDescriptorHandle handle = nullptr;
    if (descriptors->PutInteger(descriptor, kKeyBands, bands) == 0 &&
        descriptors->AsHandle(descriptor, &handle) == 0)
        r->descriptorParameters->descriptor = handle;
    descriptors->Free(descriptor);
}

int16_t InvertInBands(FilterRecord* r)
{
    const int16_t band = r->inTileHeight > 0 ? r->inTileHeight : kDefaultBandRows;
    int32_t bands = 0;
    for (int top = r->filterRect.top; top < r->filterRect.bottom; top += band, ++bands) {
        Request(r, {static_cast<int16_t>(top), r->filterRect.left,
                    static_cast<int16_t>(std::min<int>(top + band, r->filterRect.bottom)),
                    r->filterRect.right});
        if (OSErr err = r->advanceState())
            return err;
        InvertDelivered(r);
    }
    Request(r, {});
    gCounters[kBands] = bands;
    RecordBands(r, bands);
    return noErr;
}

DescriptorEventID EventOf(const SPBasicSuite* basic, const char* scope)
{
    auto* control = Acquire<PSActionControlProcs>(basic, kPSActionControlSuite, kPSActionControlSuiteVersion3);
    DescriptorEventID id = 0;
    if (control)
        control->StringIDToTypeID(scope, &id);
    return id;
}

int32_t Play(const SPBasicSuite* basic, const char* scope, PIActionDescriptor descriptor, bool wantResult)
{
    auto* control = Acquire<PSActionControlProcs>(basic, kPSActionControlSuite, kPSActionControlSuiteVersion3);
    auto* descriptors = Acquire<PSActionDescriptorProcs>(basic, kPSActionDescriptorSuite,
                                                         kPSActionDescriptorSuiteVersion2);
    if (!control || !descriptors)
        return kSPBadParameterError;
    PIActionDescriptor result = nullptr;
    const OSErr played = control->Play(wantResult ? &result : nullptr, EventOf(basic, scope), descriptor,
                                       plugInDialogSilent);
    gCounters[kGotResult] = result != nullptr;
    if (result)
        descriptors->Free(result);
    return played;
}

void Answer(int16_t* result, int16_t value)
{
    if (result)
        *result = value;
}

} // namespace

extern "C" {

PI_EXPORT void FilterPluginMain(int16_t selector, FilterRecord* record, intptr_t*, int16_t* result)
{
    Answer(result, noErr);
    if (selector == filterSelectorStart)
        Answer(result, InvertInBands(record));
    if (selector == filterSelectorFinish)
        ++gCounters[kFinishCalls];
}

PI_EXPORT void ContinueFilterMain(int16_t selector, FilterRecord* record, intptr_t*, int16_t* result)
{
    Answer(result, noErr);
    if (selector == filterSelectorStart)
        Request(record, record->filterRect);
    if (selector == filterSelectorContinue) {
        ++gCounters[kContinueCalls];
        InvertDelivered(record);
        Request(record, {});
    }
    if (selector == filterSelectorFinish)
        ++gCounters[kFinishCalls];
}

PI_EXPORT void CancelFilterMain(int16_t selector, FilterRecord*, intptr_t*, int16_t* result)
{
    Answer(result, selector == filterSelectorStart ? int16_t{userCanceledErr} : int16_t{noErr});
    if (selector == filterSelectorFinish)
        ++gCounters[kFinishCalls];
}

// Asks for the whole image, plays the named event, and notes whether its request survived.
PI_EXPORT void PlayerFilterMain(int16_t selector, FilterRecord* record, intptr_t*, int16_t* result)
{
    Answer(result, noErr);
    if (selector != filterSelectorStart)
        return;
    Request(record, record->filterRect);
    gCounters[kPlayResult] = Play(record->sSPBasic, gPlayTarget, nullptr, false);
    gCounters[kRectKept] = record->inRect == record->filterRect;
    Request(record, {});
}

PI_EXPORT int32_t AutoPluginMain(const char* caller, const char* selector, void* message)
{
    auto* m = static_cast<PSActionsPlugInMessage*>(message);
    if (!caller || !selector || !m)
        return kSPBadParameterError;
    if (std::strcmp(selector, kPSDoIt) != 0)
        return noErr;
    PIActionDescriptor given = m->actionParameters ? m->actionParameters->descriptor : nullptr;
    return Play(m->d.basic, "com.lumakworks.test.InvertProbe", given, true);
}

PI_EXPORT void InvertProbeSetPlayTarget(const char* scope)
{
    std::strncpy(gPlayTarget, scope ? scope : "", sizeof gPlayTarget - 1);
}

// The counters in the order finish calls, continue calls, bands of the last run, the last played
// event's answer, whether it gave a result, whether the player's request survived; reset by -1.
PI_EXPORT int32_t InvertProbeCount(int32_t which)
{
    if (which == -1)
        std::fill(std::begin(gCounters), std::end(gCounters), 0);
    return which >= 0 && which < kCount ? gCounters[which] : 0;
}

} // extern "C"

static_assert(std::is_same_v<decltype(&FilterPluginMain), FilterPluginMainProc>);
static_assert(std::is_same_v<decltype(&AutoPluginMain), AutoPluginMainProc>);
