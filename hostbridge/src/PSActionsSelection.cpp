#include "hostbridge/PSActionsSelection.h"

#include <array>
#include <string_view>

#include "hostbridge/PSActionsDocuments.h"
#include "hostbridge/PSActionsRequests.h"

namespace {

constexpr DescriptorKeyID kKeyAt = PIFourCC("At  ");
constexpr DescriptorKeyID kKeyNew = PIFourCC("Nw  ");
constexpr DescriptorKeyID kKeyUsing = PIFourCC("Usng");
constexpr DescriptorKeyID kKeyDuplicate = PIFourCC("Dplc");
constexpr DescriptorKeyID kKeyMakeVisible = PIFourCC("MkVs");
// The key of the mask status, and the enumeration type of a new mask's fill.
constexpr DescriptorKeyID kUserMask = PIFourCC("UsrM");
constexpr DescriptorClassID kClassPath = PIFourCC("Path");
constexpr DescriptorEnumID kEnumMask = PIFourCC("Msk ");
constexpr DescriptorEnumID kEnumBackward = PIFourCC("Bckw");
constexpr DescriptorEnumID kEnumCompositeRGB = PIFourCC("RGB ");
constexpr DescriptorEventID kEventSet = PIFourCC("setd");
constexpr DescriptorEventID kEventSelect = PIFourCC("slct");
constexpr DescriptorEventID kEventMake = PIFourCC("Mk  ");
constexpr DescriptorEventID kEventDelete = PIFourCC("Dlt ");

void PutCompositeChannel(PIActionReference reference, DescriptorEnumID channel)
{
    PSCheck(sPSActionReference->PutEnumerated(reference, kPSClassChannel, kPSClassChannel, channel));
}

void PutChannelByIndex(PIActionReference reference, int index)
{
    PSCheck(sPSActionReference->PutIndex(reference, kPSClassChannel, static_cast<uint32_t>(index)));
}

void PutMaskAlone(PIActionReference reference)
{
    PutCompositeChannel(reference, kEnumMask);
}

void PutLayerBelow(PIActionReference reference)
{
    PSCheck(sPSActionReference->PutEnumerated(reference, kPSClassLayer, kPSTypeOrdinal, kEnumBackward));
}

void PutTargetLayer(PIActionReference reference)
{
    PSPutTarget(reference, kPSClassLayer);
}

void PutTargetLayerMask(PIActionReference reference)
{
    PutMaskAlone(reference);
    PutTargetLayer(reference);
}

void PutVectorMask(PIActionReference reference, DescriptorEnumID vectorMask)
{
    PSCheck(sPSActionReference->PutEnumerated(reference, kClassPath, kClassPath, vectorMask));
}

void SetSelection(DescriptorEnumID to)
{
    Auto_Ref reference;
    PSPutSelection(reference);
    Auto_Desc descriptor;
    PSCheck(sPSActionDescriptor->PutReference(descriptor, kPSKeyNull, reference));
    PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kPSKeyTo, kPSTypeOrdinal, to));
    PSPlay(kEventSet, descriptor);
}

struct CompositeOfMode {
    unsigned int modeBit;
    DescriptorEnumID channel;
};

constexpr std::array<CompositeOfMode, 10> kCompositeOfMode{{
    {2u, PIFourCC("Blck")},     {1024u, PIFourCC("Blck")}, {131072u, PIFourCC("Blck")},
    {8u, kEnumCompositeRGB},    {2048u, kEnumCompositeRGB}, {65536u, kEnumCompositeRGB},
    {16u, PIFourCC("CMYK")},    {8192u, PIFourCC("CMYK")},
    {512u, PIFourCC("Lab ")},   {4096u, PIFourCC("Lab ")},
}};

// The composite channel of a mode bit, or 0 when the mode has none.
DescriptorEnumID CompositeChannelOf(unsigned int modeBit)
{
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
    PSCheck(sPSActionDescriptor->PutClass(descriptor, kKeyNew, kPSClassChannel));
    PSPutReferenceKey(descriptor, kKeyAt, PutTargetLayerMask);
    Auto_Ref from;
    PutMaskAlone(from);
    putFromLayer(from.get());
    PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyUsing, from));
    PSCheck(sPSActionDescriptor->PutBoolean(descriptor, kKeyDuplicate, true));
    PSPlay(kEventMake, descriptor);
}

} // namespace

void PSPutSelection(PIActionReference reference)
{
    PSCheck(sPSActionReference->PutProperty(reference, kPSClassChannel, PIFourCC("fsel")));
}

void PSPutChannelByName(PIActionReference reference, const char* name)
{
    PSRequire(name != nullptr);
    PSCheck(sPSActionReference->PutName(reference, kPSClassChannel, name));
}

int32_t SelectAll()
{
    return PSActionsRun([] { SetSelection(PIFourCC("Al  ")); });
}

int32_t SelectNone()
{
    return PSActionsRun([] { SetSelection(PIFourCC("None")); });
}

int32_t PasteImage()
{
    return PSActionsRun([] {
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, PIFourCC("AntA"), PIFourCC("Annt"),
                                                   PIFourCC("Anno")));
        PSPlay(PIFourCC("past"), descriptor);
    });
}

int32_t NewChannel(const char* name)
{
    return PSActionsRun([&] {
        Auto_Desc channel;
        if (name)
            PSCheck(sPSActionDescriptor->PutString(channel, PIFourCC("Nm  "), name));
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutObject(descriptor, kKeyNew, kPSClassChannel, channel));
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
        PSRequire(name != nullptr);
        const bool composite = std::string_view(name) == "RGB";
        PSPlayOnReference(kEventSelect, [&](PIActionReference reference) {
            if (composite)
                PutCompositeChannel(reference, kEnumCompositeRGB);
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
        const DescriptorEnumID composite = CompositeChannelOf(modeBit);
        Auto_Ref reference;
        if (composite != 0)
            PutCompositeChannel(reference, composite);
        else
            PutChannelByIndex(reference, 0);
        Auto_Desc descriptor;
        PSCheck(sPSActionDescriptor->PutReference(descriptor, kPSKeyNull, reference));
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
        PSPutReferenceKey(descriptor, kPSKeyNull, PutMaskAlone);
        PSCheck(sPSActionDescriptor->PutBoolean(descriptor, kKeyMakeVisible, false));
        PSPlay(kEventSelect, descriptor);
    });
}

int32_t AddLayerMask(bool revealAll)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyAt, PutMaskAlone);
        PSCheck(sPSActionDescriptor->PutClass(descriptor, kKeyNew, kPSClassChannel));
        PSCheck(sPSActionDescriptor->PutEnumerated(descriptor, kKeyUsing, kUserMask,
                                                   revealAll ? PIFourCC("RvlA") : PIFourCC("HdAl")));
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
        PSPutReferenceKey(descriptor, kPSKeyNull, [](PIActionReference reference) {
            PSCheck(sPSActionReference->PutClass(reference, kClassPath));
        });
        Auto_Ref at;
        PutVectorMask(at, vectorMask);
        PutTargetLayer(at);
        PSCheck(sPSActionDescriptor->PutReference(descriptor, kKeyAt, at));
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
    return PSActionsRun([] { PSPlayOnReference(PIFourCC("GrpL"), PutTargetLayer); });
}

int32_t GetTargetChannel(std::string& name)
{
    return PSActionsRun([&] {
        constexpr DescriptorKeyID kKeyChannelName = PIFourCC("ChnN");
        Auto_Desc result(false);
        PSGetProperty(result, kKeyChannelName,
                      [](PIActionReference reference) { PSPutTarget(reference, kPSClassChannel); });
        name = PSGetShortString(result, kKeyChannelName);
    });
}

int32_t GetChannelCount(int& count)
{
    count = 0;
    return PSActionsRun([&] {
        constexpr DescriptorKeyID kKeyCount = PIFourCC("NmbO");
        Auto_Desc result(false);
        PSGetProperty(result, kKeyCount,
                      [](PIActionReference reference) { PSPutTarget(reference, kPSClassDocument); });
        count = PSGetInteger(result, kKeyCount);
    });
}

int32_t GetLayerMaskStatus(unsigned char& hasMask, unsigned char& enabled)
{
    enabled = 0;
    hasMask = 0;
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kUserMask, PutTargetLayer);
        PIBoolean value = 0;
        if (sPSActionDescriptor->GetBoolean(result, kUserMask, &value) != 0)
            return;
        enabled = value;
        hasMask = 1;
    });
}
