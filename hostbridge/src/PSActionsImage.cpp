#include "hostbridge/PSActionsImage.h"

#include "hostbridge/PSActionsRequests.h"
#include "hostbridge/PSActionsShared.h"

namespace {

constexpr DescriptorUnitID kPixels = unitPixels;
constexpr DescriptorUnitID kPercent = unitPercent;
constexpr DescriptorEventID kEventSet = PIFourCC("setd");
constexpr DescriptorKeyID kKeySelection = PIFourCC("fsel");

int32_t PlayWithoutDescriptor(DescriptorEventID event)
{
    return PSActionsRun([&] { PSPlay(event, nullptr); });
}

void PutSelection(PIActionReference reference)
{
    PSCheck(sPSActionReference->PutProperty(reference, kPSClassChannel, kKeySelection));
}

void PutTargetDocument(PIActionReference reference)
{
    PSPutTarget(reference, kPSClassDocument);
}

// 'setd' of the selection; `putValue(descriptor)` puts what follows the selection's reference.
template <typename PutValue>
int32_t SetSelection(PutValue&& putValue)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kPSKeyNull, PutSelection);
        putValue(descriptor.get());
        PSPlay(kEventSet, descriptor);
    });
}

void PutRadius(PIActionDescriptor descriptor, float radius)
{
    PSPutUnitFloat(descriptor, PIFourCC("Rds "), kPixels, radius);
}

int32_t FlipTargetLayer(DescriptorEnumID axis)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kPSKeyNull, PSPutTargetLayer);
        PSPutEnumerated(descriptor, PIFourCC("Axis"), PIFourCC("Ornt"), axis);
        PSPlay(PIFourCC("Flip"), descriptor);
    });
}

} // namespace

int32_t InvertSelected()
{
    return PlayWithoutDescriptor(PIFourCC("Invs"));
}

int32_t PlayEventDelete()
{
    return PlayWithoutDescriptor(PIFourCC("Dlt "));
}

int32_t SaveDocument()
{
    return PlayWithoutDescriptor(PIFourCC("save"));
}

int32_t CopyImage()
{
    return PlayWithoutDescriptor(PIFourCC("copy"));
}

int32_t FlattenImage()
{
    return PlayWithoutDescriptor(PIFourCC("FltI"));
}

int32_t MergeVisibleLayer()
{
    return PlayWithoutDescriptor(PIFourCC("MrgV"));
}

int32_t MergeLayers()
{
    return PlayWithoutDescriptor(PIFourCC("Mrg2"));
}

int32_t Transform(float horizontal, float vertical, float width, float height)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        Auto_Desc offset;
        PSPutReferenceKey(descriptor, kPSKeyNull, PSPutTargetLayer);
        PSPutEnumerated(descriptor, PIFourCC("FTcs"), PIFourCC("QCSt"), PIFourCC("Qcsa"));
        PSPutUnitFloat(offset, PIFourCC("Hrzn"), kPixels, horizontal);
        PSPutUnitFloat(offset, PIFourCC("Vrtc"), kPixels, vertical);
        PSPutObject(descriptor, PIFourCC("Ofst"), PIFourCC("Ofst"), offset);
        if (height != 0)
            PSPutUnitFloat(descriptor, PIFourCC("Hght"), kPercent, height);
        if (width != 0)
            PSPutUnitFloat(descriptor, PIFourCC("Wdth"), kPercent, width);
        PSPlay(PIFourCC("Trnf"), descriptor);
    });
}

int32_t GaussianBlur(float radius)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PutRadius(descriptor, radius);
        PSPlay(PIFourCC("GsnB"), descriptor);
    });
}

int32_t DoGaussianBlur(float radius)
{
    return GaussianBlur(radius);
}

int32_t DoBoxBlur(float radius)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PutRadius(descriptor, radius);
        PSPlay(PSStringID("boxblur"), descriptor);
    });
}

int32_t DoMotionBlur(int angle, float distance)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutInteger(descriptor, PIFourCC("Angl"), angle);
        PSPutUnitFloat(descriptor, PIFourCC("Dstn"), kPixels, distance);
        PSPlay(PIFourCC("MtnB"), descriptor);
    });
}

int32_t DoRadialBlur(int amount)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutInteger(descriptor, PIFourCC("Amnt"), amount);
        PSPutEnumerated(descriptor, PIFourCC("BlrM"), PIFourCC("BlrM"), PIFourCC("Zm  "));
        PSPutEnumerated(descriptor, PIFourCC("BlrQ"), PIFourCC("BlrQ"), PIFourCC("Drft"));
        PSPlay(PIFourCC("RdlB"), descriptor);
    });
}

int32_t ResizeCanvas(int width, int height)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutUnitFloat(descriptor, PIFourCC("Wdth"), kPixels, width);
        PSPutUnitFloat(descriptor, PIFourCC("Hght"), kPixels, height);
        PSPutEnumerated(descriptor, PIFourCC("Hrzn"), PIFourCC("HrzL"), PIFourCC("Cntr"));
        PSPutEnumerated(descriptor, PIFourCC("Vrtc"), PIFourCC("VrtL"), PIFourCC("Cntr"));
        PSPlay(PIFourCC("CnvS"), descriptor);
    });
}

int32_t FlipVertical()
{
    return FlipTargetLayer(PIFourCC("Vrtc"));
}

int32_t FlipHorizontal()
{
    return FlipTargetLayer(PIFourCC("Hrzn"));
}

int32_t SelectArea(Rect16 area)
{
    return SetSelection([&](PIActionDescriptor descriptor) {
        PSPutEnumerated(descriptor, PIFourCC("Axis"), PIFourCC("Ornt"), PIFourCC("Vrtc"));
        Auto_Desc rectangle;
        PSPutUnitFloat(rectangle, PIFourCC("Top "), kPixels, area.top);
        PSPutUnitFloat(rectangle, PIFourCC("Left"), kPixels, area.left);
        PSPutUnitFloat(rectangle, PIFourCC("Btom"), kPixels, area.bottom);
        PSPutUnitFloat(rectangle, PIFourCC("Rght"), kPixels, area.right);
        PSPutObject(descriptor, kPSKeyTo, PIFourCC("Rctn"), rectangle);
    });
}

int32_t Deselect()
{
    return SetSelection([](PIActionDescriptor descriptor) {
        PSPutEnumerated(descriptor, kPSKeyTo, kPSTypeOrdinal, PIFourCC("None"));
    });
}

int32_t SelectLayerTransparency()
{
    return SetSelection([](PIActionDescriptor descriptor) {
        PSPutReferenceKey(descriptor, kPSKeyTo, [](PIActionReference reference) {
            PSCheck(sPSActionReference->PutEnumerated(reference, kPSClassChannel, kPSClassChannel,
                                                      PIFourCC("Trsp")));
        });
    });
}

int32_t FillWithBlack()
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutEnumerated(descriptor, PIFourCC("Usng"), PIFourCC("FlCn"), PIFourCC("Blck"));
        PSPutUnitFloat(descriptor, PIFourCC("Opct"), kPercent, 100.0);
        PSPutEnumerated(descriptor, PIFourCC("Md  "), PIFourCC("BlnM"), PIFourCC("Nrml"));
        PSPlay(PIFourCC("Fl  "), descriptor);
    });
}

int32_t IsAnySelection(unsigned char& hasSelection)
{
    return PSActionsRun([&] {
        Auto_Desc document(false);
        Auto_Ref reference;
        PutTargetDocument(reference);
        PSGet(document, reference);
        hasSelection = PSHasKey(document, kKeySelection) ? 1 : 0;
    });
}

int32_t DoesTargetLayerHavingSelection(unsigned char& hasSelection)
{
    hasSelection = 0;
    return IsAnySelection(hasSelection);
}

int32_t GetDocumentName(std::string& name)
{
    name.clear();
    return PSActionsRun([&] {
        constexpr DescriptorKeyID kTitle = PIFourCC("Ttl ");
        Auto_Desc result(false);
        PSGetProperty(result, kTitle, PutTargetDocument);
        PSGetUTF8String(result, kTitle, name);
    });
}
