/*
 * Drives Photoshop's selection, channels and layer masks by playing events, and reads channel and
 * mask state back. The helpers at the top each append one element to a reference, and the public
 * functions combine them under keys that say what to make, where to put it and what to copy from.
 * Most functions work on the target layer or channel, so callers must select the right one first.
 * Errors leave the lambdas as exceptions and come back as the result of PSActionsRun.
 */
#include "hostbridge/PSActionsSelection.h"

#include <array>
#include <string_view>

#include "hostbridge/PSActionsDocuments.h"
#include "hostbridge/PSActionsRequests.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

void PutCompositeChannel(PIActionReference reference, DescriptorEnumID channel)
{
    PSCheck(sPSActionReference->PutEnumerated(reference, kClassChannel, kEnumTypeChannel, channel));
}

void PutChannelByIndex(PIActionReference reference, int index)
{
    PSCheck(sPSActionReference->PutIndex(reference, kClassChannel, static_cast<uint32_t>(index)));
}

void PutMaskAlone(PIActionReference reference)
{
    // Used alone this addresses the mask of the current layer; CopyLayerMask appends a layer after
    // it to address another one's.
    PutCompositeChannel(reference, kEnumMask);
}

void PutLayerBelow(PIActionReference reference)
{
    // Backward is relative to the target layer, so selecting another layer changes what this
    // refers to.
    PSCheck(sPSActionReference->PutEnumerated(reference, kClassLayer, kEnumTypeOrdinal, kEnumBackward));
}

void PutTargetLayer(PIActionReference reference)
{
    PSPutTarget(reference, kClassLayer);
}

void PutTargetLayerMask(PIActionReference reference)
{
    // The order matters: a reference names the inner element first and then the layer that holds
    // it.
    PutMaskAlone(reference);
    PutTargetLayer(reference);
}

void PutVectorMask(PIActionReference reference, DescriptorEnumID vectorMask)
{
    PSCheck(sPSActionReference->PutEnumerated(reference, kClassPath, kEnumTypePath, vectorMask));
}

void SetSelection(DescriptorEnumID to)
{
    Auto_Ref reference;
    PSPutSelection(reference);
    Auto_Desc descriptor;
    PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyNull, reference));
    PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kKeyTo, kEnumTypeOrdinal, to));
    PSPlay(kEventSet, descriptor);
}

struct CompositeOfMode {
    unsigned int modeBit;
    DescriptorEnumID channel;
};

constexpr std::array<CompositeOfMode, 10> kCompositeOfMode{{
    {2u, kEnumBlack},     {1024u, kEnumBlack}, {131072u, kEnumBlack},
    {8u, kEnumRGB},    {2048u, kEnumRGB}, {65536u, kEnumRGB},
    {16u, kEnumCMYK},    {8192u, kEnumCMYK},
    {512u, kEnumLab},   {4096u, kEnumLab},
}};

// The composite channel of a mode bit, or 0 when the mode has none.
DescriptorEnumID CompositeChannelOf(unsigned int modeBit)
{
    // Rows match by equality, not by testing bits: 8 gives RGB, while 8 | 16 = 24 matches no row
    // and gives 0.
    for (const CompositeOfMode& row : kCompositeOfMode)
        if (row.modeBit == modeBit)
            return row.channel;
    return 0;
}

// 'Mk  ' duplicating the mask of the layer that `putFromLayer` appends onto the target layer.
template <typename PutFromLayer>
void CopyLayerMask(PutFromLayer&& putFromLayer)
{
    Auto_Desc descriptor;
    PSCheck(sPSActionDescriptor->PutClass(descriptor, kKeyNew, kClassChannel));
    PSPutReferenceKey(descriptor, kKeyAt, PutTargetLayerMask);
    Auto_Ref from;
    PutMaskAlone(from);
    putFromLayer(from.get());
    PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyUsing, from));
    // Together with the reference under kKeyUsing this asks for a copy of an existing mask.
    // AddLayerMask puts a reveal or hide choice under that same key instead.
    PSCheck(sPSActionDescriptor->PutBoolean(descriptor, kKeyDuplicate, true));
    PSPlay(kEventMake, descriptor);
}

} // namespace

void PSPutSelection(PIActionReference reference)
{
    PSCheck(sPSActionReference->PutProperty(reference, kClassChannel, kKeySelection));
}

void PSPutChannelByName(PIActionReference reference, const char* name)
{
    PSRequire(name != nullptr);
    PSCheck(sPSActionReference->PutName(reference, kClassChannel, name));
}

int32_t SelectAll()
{
    return PSActionsRun([] { SetSelection(kEnumAll); });
}

int32_t SelectNone()
{
    return PSActionsRun([] { SetSelection(kEnumNone); });
}

int32_t PasteImage()
{
    return PSActionsRun([] {
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kKeyAntiAlias, kEnumTypeAntiAlias,
                                                   kEnumAntiAliasNone));
        PSPlay(kEventPaste, descriptor);
    });
}

int32_t NewChannel(const char* name)
{
    return PSActionsRun([&] {
        Auto_Desc channel;
        // A null name only leaves the name key out. The channel object is still sent, as it is
        // what tells the make event to create a channel.
        if (name)
            PSCheck(sPSActionDescriptor->PutString(channel, kKeyName, name));
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutObject(descriptor, kKeyNew, kClassChannel, channel));
        PSPlay(kEventMake, descriptor);
    });
}

int32_t DeleteChannel(int index)
{
    return PSActionsRun([&] {
        PSPlayOnReference(kEventDelete, [&](PIActionReference reference) { PutChannelByIndex(reference, index); });
    });
}

int32_t SelectChannel(const char* name)
{
    return PSActionsRun([&] {
        // Checked before the string_view is built, since constructing one from a null pointer is
        // undefined.
        PSRequire(name != nullptr);
        // The composite is not a single named channel, so "RGB" is sent as an enumerated value,
        // while a name such as "Red" is looked up as it stands. The match is exact: "rgb" is
        // treated as an ordinary name.
        const bool composite = std::string_view(name) == "RGB";
        PSPlayOnReference(kEventSelect, [&](PIActionReference reference) {
            if (composite)
                PutCompositeChannel(reference, kEnumRGB);
            else
                PSPutChannelByName(reference, name);
        });
    });
}

int32_t SelectChannel(int index)
{
    return PSActionsRun([&] {
        PSPlayOnReference(kEventSelect, [&](PIActionReference reference) { PutChannelByIndex(reference, index); });
    });
}

int32_t SelectImageChannels()
{
    return PSActionsRun([] {
        unsigned int modeBit = 0;
        PSCheckMember(GetDocumentMode(modeBit));
        // A mode bit of 16 picks the CMYK composite, for example. A mode without a row gives 0,
        // and the reference then falls back to channel index 0.
        const DescriptorEnumID composite = CompositeChannelOf(modeBit);
        Auto_Ref reference;
        if (composite != 0)
            PutCompositeChannel(reference, composite);
        else
            PutChannelByIndex(reference, 0);
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyNull, reference));
        // Unlike SelectLayerMask, this also makes the selected channels visible, so the view shows
        // the image and not just the mask.
        PSCheck(sPSActionDescriptor->PutBoolean(descriptor, kKeyMakeVisible, true));
        PSPlay(kEventSelect, descriptor);
    });
}

int32_t DeleteLayerMask()
{
    return PSActionsRun([] { PSPlayOnReference(kEventDelete, PutTargetLayerMask); });
}

int32_t DeleteVectorMask()
{
    return PSActionsRun([] {
        const DescriptorEnumID vectorMask = PSStringID("vectorMask");
        PSPlayOnReference(kEventDelete, [&](PIActionReference reference) {
            PutVectorMask(reference, vectorMask);
            PutTargetLayer(reference);
        });
    });
}

int32_t SelectLayerMask()
{
    return PSActionsRun([] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutMaskAlone);
        // Visibility stays off, so choosing the mask for editing does not change what is shown.
        PSCheck(sPSActionDescriptor->PutBoolean(descriptor, kKeyMakeVisible, false));
        PSPlay(kEventSelect, descriptor);
    });
}

int32_t AddLayerMask(bool revealAll)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyAt, PutMaskAlone);
        PSCheck(sPSActionDescriptor->PutClass(descriptor, kKeyNew, kClassChannel));
        PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kKeyUsing, kEnumTypeUserMask,
                                                   revealAll ? kEnumRevealAll : kEnumHideAll));
        PSPlay(kEventMake, descriptor);
    });
}

int32_t CopyLayerMaskFrom(int layerID)
{
    return PSActionsRun([&] {
        CopyLayerMask([&](PIActionReference reference) { PSPutLayer(reference, layerID); });
    });
}

int32_t CopyLayerMaskBelow()
{
    return PSActionsRun([] { CopyLayerMask(PutLayerBelow); });
}

int32_t CopyVectorMaskBelow()
{
    return PSActionsRun([] {
        const DescriptorEnumID vectorMask = PSStringID("vectorMask");
        Auto_Desc descriptor;
        // Here kKeyNull holds the class to make, a path, while the layer mask copy puts its class
        // under kKeyNew.
        PSPutReferenceKey(descriptor, kKeyNull, [](PIActionReference reference) {
            PSCheck(sPSActionReference->PutClass(reference, kClassPath));
        });
        Auto_Ref at;
        PutVectorMask(at, vectorMask);
        PutTargetLayer(at);
        PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyAt, at));
        // The vector mask element is the same in both references; the layer appended after it is
        // what separates the source from the destination.
        Auto_Ref from;
        PutVectorMask(from, vectorMask);
        PutLayerBelow(from);
        PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyUsing, from));
        PSCheck(sPSActionDescriptor->PutBoolean(descriptor, kKeyDuplicate, true));
        PSPlay(kEventMake, descriptor);
    });
}

int32_t CreateClippingMask()
{
    // Clips the target layer to the layer beneath it, so the upper of the two must be selected
    // first.
    return PSActionsRun([] { PSPlayOnReference(kEventClippingGroup, PutTargetLayer); });
}

int32_t GetTargetChannel(std::string& name)
{
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kKeyChannelName,
                      [](PIActionReference reference) { PSPutTarget(reference, kClassChannel); });
        // Assigned only after both reads succeed, so a failure leaves `name` unchanged.
        // PSGetShortString limits the result to 255 bytes.
        name = PSGetShortString(result, kKeyChannelName);
    });
}

int32_t GetChannelCount(int& count)
{
    count = 0;
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kKeyNumberOfChannels,
                      [](PIActionReference reference) { PSPutTarget(reference, kClassDocument); });
        count = PSGetInteger(result, kKeyNumberOfChannels);
    });
}

int32_t GetLayerMaskStatus(unsigned char& hasMask, unsigned char& enabled)
{
    enabled = 0;
    hasMask = 0;
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kKeyUserMask, PutTargetLayer);
        PIBoolean value = 0;
        // A nonzero code here is taken to mean that the layer has no mask, not that the call
        // failed. PSCheck is therefore not used, and the run ends normally with both flags 0. A
        // mask that is switched off gives hasMask 1 and enabled 0.
        if (sPSActionDescriptor->GetBoolean(result, kKeyUserMask, &value) != 0)
            return;
        enabled = value;
        hasMask = 1;
    });
}
