// The parameters recorded in the host's action descriptor, so that a recorded action replays the
// effect. Values read back are untrusted: a key that does not read, or reads as a non-number,
// leaves its field; everything read is clamped to the ranges the dialog allows.

#include <algorithm>
#include <vector>

#include "engine/KVMainDialogModel.h"
#include "engine/KVParameterUnits.h"
#include "hostbridge/PSActionsShared.h"
#include "pluginapi/PIDescriptorParameters.h"

namespace {

using KVParameterUnits::NarrowToFloat;
using KVParameterUnits::RoundHalfAwayFromZero;

constexpr double kPi = 3.141592653589793;
constexpr double kPercent = 0.01;
// A lens preset name is a file name; anything longer is not one of ours.
constexpr uint32_t kMaxNameLength = 1024;

constexpr DescriptorClassID kClassFocusBug = PIFourCC("FBug");
constexpr DescriptorKeyID kKeyBugs = PIFourCC("Bugs");
constexpr DescriptorKeyID kKeyName = PIFourCC("Nm  ");
constexpr DescriptorKeyID kKeyShape = PIFourCC("Shp ");
constexpr DescriptorKeyID kKeyFeather = PIFourCC("Fthr");
constexpr DescriptorKeyID kKeyOpacity = PIFourCC("Opct");
constexpr DescriptorKeyID kKeyCenterX = PIFourCC("X   ");
constexpr DescriptorKeyID kKeyCenterY = PIFourCC("Y   ");
constexpr DescriptorKeyID kKeyWidth = PIFourCC("Wdth");
constexpr DescriptorKeyID kKeyHeight = PIFourCC("Hght");
constexpr DescriptorKeyID kKeyAngle = PIFourCC("Angl");
constexpr DescriptorKeyID kKeyTiltX = PIFourCC("TltX");
constexpr DescriptorKeyID kKeyTiltY = PIFourCC("TltY");
constexpr DescriptorKeyID kKeyEnabled = PIFourCC("enab");
constexpr DescriptorKeyID kKeyVersion = PIFourCC("Vers");
constexpr DescriptorKeyID kKeyAmount = PIFourCC("Amnt");
constexpr DescriptorKeyID kKeyMotion = PIFourCC("Mtin");
constexpr DescriptorKeyID kKeyLensName = PIFourCC("LenZ");
constexpr DescriptorKeyID kKeyOpticQuality = PIFourCC("OptQ");
constexpr DescriptorKeyID kKeyAmount2 = PIFourCC("Amt2");
constexpr DescriptorKeyID kKeyIris = PIFourCC("Iris");
constexpr DescriptorKeyID kKeyCurvature = PIFourCC("Curv");
constexpr DescriptorKeyID kKeyRotation = PIFourCC("Rot ");
constexpr DescriptorKeyID kKeyHilite = PIFourCC("HiLt");
constexpr DescriptorKeyID kKeyBoost = PIFourCC("Bost");
constexpr DescriptorKeyID kKeyAdjustments = PIFourCC("Adjs");
constexpr DescriptorKeyID kKeyBrightness = PIFourCC("Brgh");
constexpr DescriptorKeyID kKeyContrast = PIFourCC("Cntr");
constexpr DescriptorKeyID kKeyGrain = PIFourCC("Grn ");
constexpr DescriptorKeyID kKeyGrainEnabled = PIFourCC("EGrn");
constexpr DescriptorKeyID kKeyLightness = PIFourCC("Lght");
constexpr DescriptorKeyID kKeyMidpoint = PIFourCC("Mdpn");
constexpr DescriptorKeyID kKeyBlendMode = PIFourCC("VBld");
constexpr DescriptorKeyID kKeyFollowsBug = PIFourCC("VFFB");
constexpr DescriptorKeyID kKeySelectionMask = PIFourCC("SDOF");
constexpr DescriptorKeyID kKeyInvertMask = PIFourCC("InvM");

// ---- Typed reads: the host's result; the destination written only when the value is usable. ----

OSErr GetDescFloat(PIActionDescriptor descriptor, DescriptorKeyID key, float& out)
{
    double value = 0;
    const OSErr result = sPSActionDescriptor->GetFloat(descriptor, key, &value);
    if (result == 0)
        if (const auto narrowed = NarrowToFloat(value))
            out = *narrowed;
    return result;
}

OSErr GetDescInt(PIActionDescriptor descriptor, DescriptorKeyID key, int& out)
{
    int32_t value = 0;
    const OSErr result = sPSActionDescriptor->GetInteger(descriptor, key, &value);
    if (result == 0)
        out = value;
    return result;
}

OSErr GetDescBool(PIActionDescriptor descriptor, DescriptorKeyID key, bool& out)
{
    PIBoolean value = 0;
    const OSErr result = sPSActionDescriptor->GetBoolean(descriptor, key, &value);
    if (result == 0)
        out = value != 0;
    return result;
}

// A value computed in double, narrowed to float and rounded half away from zero; never from a
// non-number.
void StoreRounded(double value, int& out)
{
    if (const auto narrowed = NarrowToFloat(value))
        if (const auto rounded = RoundHalfAwayFromZero(*narrowed))
            out = *rounded;
}

OSErr GetDescPercent(PIActionDescriptor descriptor, DescriptorKeyID key, int& out)
{
    double value = 0;
    const OSErr result = sPSActionDescriptor->GetFloat(descriptor, key, &value);
    if (result == 0)
        StoreRounded(100.0 * value, out);
    return result;
}

OSErr GetDescDegrees(PIActionDescriptor descriptor, DescriptorKeyID key, int& out)
{
    double value = 0;
    const OSErr result = sPSActionDescriptor->GetFloat(descriptor, key, &value);
    if (result == 0)
        StoreRounded(180.0 * value / double(KVParameterUnits::kPi), out);
    return result;
}

// The UTF-8 string under the key, or null when it cannot be read.
plat::Plist GetDescString(PIActionDescriptor descriptor, DescriptorKeyID key)
{
    uint32_t length = 0;
    if (sPSActionDescriptor->GetStringLength(descriptor, key, &length) != 0 ||
        length > kMaxNameLength)
        return {};
    std::vector<char> text(length + 1, '\0');
    if (sPSActionDescriptor->GetString(descriptor, key, text.data(), length + 1) != 0)
        return {};
    return plat::Plist::string(std::string(text.data()));
}

// ---- Writing ----

void PutFloat(PIActionDescriptor descriptor, DescriptorKeyID key, double value)
{
    PSCheck(sPSActionDescriptor->PutFloat(descriptor, key, value));
}

void PutInteger(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t value)
{
    PSCheck(sPSActionDescriptor->PutInteger(descriptor, key, value));
}

void PutBoolean(PIActionDescriptor descriptor, DescriptorKeyID key, bool value)
{
    PSCheck(sPSActionDescriptor->PutBoolean(descriptor, key, value));
}

void DisposeHostHandle(const FilterRecord& record, Handle handle)
{
    if (handle && record.handleProcs && record.handleProcs->disposeProc)
        record.handleProcs->disposeProc(handle);
}

} // namespace

int KVMainDialogModel::WriteDescriptorParameters()
{
    PIDescriptorParameters* parameters = filterRecord ? filterRecord->descriptorParameters : nullptr;
    if (!parameters || !parameters->writeDescriptorProcs)
        return 0;
    return PSActionsRun([&] {
        Auto_List bugs;
        for (int slot = 0; slot < focusBugCount; ++slot) {
            Auto_Desc bug;
            PSCheck(sPSActionDescriptor->PutString(bug, kKeyName, ApertureName[slot].c_str()));
            PutInteger(bug, kKeyShape, ApertureShape[slot]);
            PutFloat(bug, kKeyFeather, ApertureFeather[slot]);
            PutFloat(bug, kKeyOpacity, ApertureOpacity[slot]);
            PutFloat(bug, kKeyCenterX, FocusBugCenter[slot].x);
            PutFloat(bug, kKeyCenterY, FocusBugCenter[slot].y);
            PutFloat(bug, kKeyWidth, ApertureWidth[slot]);
            PutFloat(bug, kKeyHeight, ApertureHeight[slot]);
            PutFloat(bug, kKeyAngle, ApertureAngle[slot]);
            PutFloat(bug, kKeyTiltX, ApertureTiltVector[slot].x);
            PutFloat(bug, kKeyTiltY, ApertureTiltVector[slot].y);
            PutBoolean(bug, kKeyEnabled, ApertureEnabled[slot]);
            PSCheck(sPSActionList->PutObject(bugs, kClassFocusBug, bug));
        }
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutList(descriptor, kKeyBugs, bugs));
        PutInteger(descriptor, kKeyVersion, BlurVersion);
        PutFloat(descriptor, kKeyAmount, BlurAmount);
        PutFloat(descriptor, kKeyMotion, BlurMotionBlend);
        if (lensPresetName_)
            PSCheck(sPSActionDescriptor->PutString(descriptor, kKeyLensName,
                                                   lensPresetName_.stringValue().c_str()));
        PutFloat(descriptor, kKeyOpticQuality, BlurOpticQuality * kPercent);
        PutFloat(descriptor, kKeyAmount2, BlurAmount2);
        PutInteger(descriptor, kKeyIris, BlurShape2);
        PutFloat(descriptor, kKeyCurvature, BlurCurvature * kPercent);
        PutFloat(descriptor, kKeyRotation, BlurRotation * kPi / 180.0);
        PutBoolean(descriptor, kKeyHilite, HiliteEnabled);
        PutFloat(descriptor, kKeyBoost, HiliteBoost * kPercent);
        PutBoolean(descriptor, kKeyAdjustments, ImageAdjustmentsEnabled);
        PutFloat(descriptor, kKeyBrightness, ImageBrightness * kPercent);
        PutFloat(descriptor, kKeyContrast, ImageContrast * kPercent);
        PutFloat(descriptor, kKeyGrain, GrainNoiseAmount);
        PutBoolean(descriptor, kKeyGrainEnabled, GrainNoiseEnabled);
        PutFloat(descriptor, kKeyLightness, VignetteLightness);
        PutFloat(descriptor, kKeyMidpoint, VignetteMidpoint);
        PutInteger(descriptor, kKeyBlendMode, VignetteBlendMode);
        PutBoolean(descriptor, kKeyFollowsBug, VignetteFollowsFocusBug);
        PutBoolean(descriptor, kKeySelectionMask, SelectionMaskAsDofMask);
        PutBoolean(descriptor, kKeyInvertMask, InvertSelectionMask);
        // The new handle first: a failure leaves the host's descriptor as it was.
        PIDescriptorHandle handle = nullptr;
        PSCheck(sPSActionDescriptor->AsHandle(descriptor, &handle));
        DisposeHostHandle(*filterRecord, parameters->descriptor);
        parameters->descriptor = handle;
        parameters->recordInfo = plugInDialogOptional;
    });
}

int KVMainDialogModel::ReadDescriptorParameters()
{
    PIDescriptorParameters* parameters = filterRecord ? filterRecord->descriptorParameters : nullptr;
    if (!parameters || !parameters->readDescriptorProcs || !parameters->descriptor)
        return -1;
    const int result = PSActionsRun([&] {
        Auto_Desc descriptor(false);
        PSCheck(sPSActionDescriptor->HandleToDescriptor(parameters->descriptor,
                                                        descriptor.receive()));
        Auto_List bugs(false);
        PSCheck(sPSActionDescriptor->GetList(descriptor, kKeyBugs, bugs.receive()));
        uint32_t count = 0;
        PSCheck(sPSActionList->GetCount(bugs, &count));
        const int loaded = static_cast<int>(std::min<uint32_t>(count, kMaxFocusBugs));
        for (int slot = 0; slot < loaded; ++slot) {
            Auto_Desc bug(false);
            DescriptorClassID classID = 0;
            PSCheck(sPSActionList->GetObject(bugs, uint32_t(slot), &classID, bug.receive()));
            PSRequire(classID == kClassFocusBug);
            SetApertureFactoryDefaults(slot);
            GetDescInt(bug, kKeyShape, ApertureShape[slot]);
            GetDescFloat(bug, kKeyFeather, ApertureFeather[slot]);
            GetDescFloat(bug, kKeyOpacity, ApertureOpacity[slot]);
            GetDescFloat(bug, kKeyCenterX, FocusBugCenter[slot].x);
            GetDescFloat(bug, kKeyCenterY, FocusBugCenter[slot].y);
            GetDescFloat(bug, kKeyWidth, ApertureWidth[slot]);
            GetDescFloat(bug, kKeyHeight, ApertureHeight[slot]);
            GetDescFloat(bug, kKeyAngle, ApertureAngle[slot]);
            GetDescFloat(bug, kKeyTiltX, ApertureTiltVector[slot].x);
            GetDescFloat(bug, kKeyTiltY, ApertureTiltVector[slot].y);
            GetDescBool(bug, kKeyEnabled, ApertureEnabled[slot]);
        }
        focusBugCount = loaded;
        currentFocusBug = 0;

        GetDescFloat(descriptor, kKeyAmount, BlurAmount);
        GetDescFloat(descriptor, kKeyMotion, BlurMotionBlend);
        GetDescFloat(descriptor, kKeyLightness, VignetteLightness);
        GetDescFloat(descriptor, kKeyMidpoint, VignetteMidpoint);
        GetDescInt(descriptor, kKeyBlendMode, VignetteBlendMode);
        GetDescBool(descriptor, kKeyFollowsBug, VignetteFollowsFocusBug);
        GetDescFloat(descriptor, kKeyGrain, GrainNoiseAmount);
        GetDescBool(descriptor, kKeyGrainEnabled, GrainNoiseEnabled);
        GetDescBool(descriptor, kKeySelectionMask, SelectionMaskAsDofMask);
        GetDescBool(descriptor, kKeyInvertMask, InvertSelectionMask);
        GetDescInt(descriptor, kKeyVersion, BlurVersion);
        SetLensPresetName(GetDescString(descriptor, kKeyLensName));
        GetDescFloat(descriptor, kKeyAmount2, BlurAmount2);
        GetDescInt(descriptor, kKeyIris, BlurShape2);
        GetDescPercent(descriptor, kKeyCurvature, BlurCurvature);
        GetDescDegrees(descriptor, kKeyRotation, BlurRotation);
        GetDescPercent(descriptor, kKeyOpticQuality, BlurOpticQuality);
        GetDescBool(descriptor, kKeyHilite, HiliteEnabled);
        GetDescPercent(descriptor, kKeyBoost, HiliteBoost);
        GetDescBool(descriptor, kKeyAdjustments, ImageAdjustmentsEnabled);
        GetDescPercent(descriptor, kKeyBrightness, ImageBrightness);
        GetDescPercent(descriptor, kKeyContrast, ImageContrast);
    });
    // Slots read before a failure keep their values: those too are held to the allowed ranges.
    ClampToAllowedRanges();
    return result;
}
