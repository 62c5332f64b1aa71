/*
 * Plays image editing commands on the current document: merging, transforming, blurring, resizing
 * the canvas, filling and changing the selection, plus two queries about the document. Commands
 * without parameters go through PlayWithoutDescriptor; the others fill a descriptor and play it.
 * SetSelection is shared by the calls that replace the selection, which differ in the value they
 * put after its reference. Results follow PSActionsRun: 0 for success, otherwise the code of the
 * step that failed.
 */
#include "hostbridge/PSActionsImage.h"

#include "hostbridge/PSActionsRequests.h"
#include "hostbridge/PSActionsShared.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

constexpr DescriptorUnitID kPixels = unitPixels;
constexpr DescriptorUnitID kPercent = unitPercent;

int32_t PlayWithoutDescriptor(DescriptorEventID event)
{
    // A null descriptor sends the event without parameters, so the host applies it to its current
    // target.
    return PSActionsRun([&] { PSPlay(event, nullptr); });
}

void PutSelection(PIActionReference reference)
{
    // The host models the selection as a property of the channel class, so it is addressed this
    // way and not as an object of its own.
    PSCheck(sPSActionReference->PutProperty(reference, kClassChannel, kKeySelection));
}

void PutTargetDocument(PIActionReference reference)
{
    PSPutTarget(reference, kClassDocument);
}

// 'setd' of the selection; `putValue(descriptor)` puts what follows the selection's reference.
template <typename PutValue>
int32_t SetSelection(PutValue&& putValue)
{
    // The selection's reference says what is set, and putValue adds the new value under the 'to'
    // key. An exception from putValue ends the body before the play, leaving the selection as it
    // was.
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PutSelection);
        putValue(descriptor.get());
        PSPlay(kEventSet, descriptor);
    });
}

void PutRadius(PIActionDescriptor descriptor, float radius)
{
    PSPutUnitFloat(descriptor, kKeyRadius, kPixels, radius);
}

int32_t FlipTargetLayer(DescriptorEnumID axis)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutReferenceKey(descriptor, kKeyNull, PSPutTargetLayer);
        PSPutEnumerated(descriptor, kKeyAxis, kEnumTypeOrientation, axis);
        PSPlay(kEventFlip, descriptor);
    });
}

} // namespace

int32_t InvertSelected()
{
    return PlayWithoutDescriptor(kEventInverse);
}

int32_t PlayEventDelete()
{
    return PlayWithoutDescriptor(kEventDelete);
}

// Saves the document in place with no path or format. The overload with parameters, in
// PSActionsDocumentFiles, writes a copy to a given path.
int32_t SaveDocument()
{
    return PlayWithoutDescriptor(kEventSave);
}

int32_t CopyImage()
{
    return PlayWithoutDescriptor(kEventCopy);
}

int32_t FlattenImage()
{
    return PlayWithoutDescriptor(kEventFlattenImage);
}

int32_t MergeVisibleLayer()
{
    return PlayWithoutDescriptor(kEventMergeVisible);
}

int32_t MergeLayers()
{
    return PlayWithoutDescriptor(kEventMergeLayers);
}

// Moves the target layer by an offset in pixels and scales it by percentages, about its centre.
int32_t Transform(float horizontal, float vertical, float width, float height)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        Auto_Desc offset;
        PSPutReferenceKey(descriptor, kKeyNull, PSPutTargetLayer);
        PSPutEnumerated(descriptor, kKeyTransformCenterState, kEnumTypeCenterState, kEnumCenterAverage);
        PSPutUnitFloat(offset, kKeyHorizontal, kPixels, horizontal);
        PSPutUnitFloat(offset, kKeyVertical, kPixels, vertical);
        PSPutObject(descriptor, kKeyOffset, kClassOffset, offset);
        // A size of 0 means "not given" and its key is left out, so no scaling to zero is
        // requested. With width 50 and height 0, just the 50 percent width is sent.
        if (height != 0)
            PSPutUnitFloat(descriptor, kKeyHeight, kPercent, height);
        if (width != 0)
            PSPutUnitFloat(descriptor, kKeyWidth, kPercent, width);
        PSPlay(kEventTransform, descriptor);
    });
}

int32_t GaussianBlur(float radius)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PutRadius(descriptor, radius);
        PSPlay(kEventGaussianBlur, descriptor);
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
        // This event is looked up by its string identifier at run time, whereas the other blurs
        // use constant event codes.
        PSPlay(PSStringID("boxblur"), descriptor);
    });
}

int32_t DoMotionBlur(int angle, float distance)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutInteger(descriptor, kKeyAngle, angle);
        PSPutUnitFloat(descriptor, kKeyDistance, kPixels, distance);
        PSPlay(kEventMotionBlur, descriptor);
    });
}

int32_t DoRadialBlur(int amount)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutInteger(descriptor, kKeyAmount, amount);
        // The method and quality are fixed to zoom and draft; the caller controls the amount
        // alone.
        PSPutEnumerated(descriptor, kKeyBlurMethod, kEnumTypeBlurMethod, kEnumZoom);
        PSPutEnumerated(descriptor, kKeyBlurQuality, kEnumTypeBlurQuality, kEnumDraft);
        PSPlay(kEventRadialBlur, descriptor);
    });
}

int32_t ResizeCanvas(int width, int height)
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        PSPutUnitFloat(descriptor, kKeyWidth, kPixels, width);
        PSPutUnitFloat(descriptor, kKeyHeight, kPixels, height);
        // Centring both ways spreads the change over opposite edges. Going from 100 to 120 pixels
        // in width adds 10 on the left and 10 on the right.
        PSPutEnumerated(descriptor, kKeyHorizontal, kEnumTypeHorizontalLocation, kEnumCenter);
        PSPutEnumerated(descriptor, kKeyVertical, kEnumTypeVerticalLocation, kEnumCenter);
        PSPlay(kEventCanvasSize, descriptor);
    });
}

int32_t FlipVertical()
{
    return FlipTargetLayer(kEnumVertical);
}

int32_t FlipHorizontal()
{
    return FlipTargetLayer(kEnumHorizontal);
}

// The rectangle is given by its edges and not by a size: top 10, left 20, bottom 110 and right 220
// select an area 200 wide and 100 high.
int32_t SelectArea(Rect16 area)
{
    return SetSelection([&](PIActionDescriptor descriptor) {
        PSPutEnumerated(descriptor, kKeyAxis, kEnumTypeOrientation, kEnumVertical);
        Auto_Desc rectangle;
        PSPutUnitFloat(rectangle, kKeyTop, kPixels, area.top);
        PSPutUnitFloat(rectangle, kKeyLeft, kPixels, area.left);
        PSPutUnitFloat(rectangle, kKeyBottom, kPixels, area.bottom);
        PSPutUnitFloat(rectangle, kKeyRight, kPixels, area.right);
        PSPutObject(descriptor, kKeyTo, kClassRectangle, rectangle);
    });
}

int32_t Deselect()
{
    return SetSelection([](PIActionDescriptor descriptor) {
        // Setting the selection to the ordinal "none" is how the host expresses deselecting.
        PSPutEnumerated(descriptor, kKeyTo, kEnumTypeOrdinal, kEnumNone);
    });
}

int32_t SelectLayerTransparency()
{
    return SetSelection([](PIActionDescriptor descriptor) {
        // The new value is a reference to the transparency channel, so the selection takes its
        // shape from the layer's opaque pixels, with partly transparent ones partly selected.
        PSPutReferenceKey(descriptor, kKeyTo, [](PIActionReference reference) {
            PSCheck(sPSActionReference->PutEnumerated(reference, kClassChannel, kEnumTypeChannel,
                                                      kEnumTransparency));
        });
    });
}

int32_t FillWithBlack()
{
    return PSActionsRun([&] {
        Auto_Desc descriptor;
        // Black is named as the fill content, so the result does not depend on the current
        // foreground colour. Full opacity and normal mode make it replace what is there.
        PSPutEnumerated(descriptor, kKeyUsing, kEnumTypeFillContents, kEnumBlack);
        PSPutUnitFloat(descriptor, kKeyOpacity, kPercent, 100.0);
        PSPutEnumerated(descriptor, kKeyMode, kEnumTypeBlendMode, kEnumNormal);
        PSPlay(kEventFill, descriptor);
    });
}

int32_t IsAnySelection(unsigned char& hasSelection)
{
    return PSActionsRun([&] {
        Auto_Desc document(false);
        Auto_Ref reference;
        PutTargetDocument(reference);
        // Fetches the whole document descriptor and tests whether the selection key is present.
        // Without a selection the key is absent, which gives 0 and success where reading the key's
        // value would fail.
        PSGet(document, reference);
        hasSelection = PSHasKey(document, kKeySelection) ? 1 : 0;
    });
}

int32_t DoesTargetLayerHavingSelection(unsigned char& hasSelection)
{
    // Cleared first so that a failed query leaves 0, whereas IsAnySelection alone would leave the
    // caller's old value. The answer concerns the document's selection; the target layer is not
    // consulted.
    hasSelection = 0;
    return IsAnySelection(hasSelection);
}

int32_t GetDocumentName(std::string& name)
{
    // Emptied before the request, so a failed one does not leave the name of an earlier document
    // behind.
    name.clear();
    return PSActionsRun([&] {
        Auto_Desc result(false);
        PSGetProperty(result, kKeyTitle, PutTargetDocument);
        PSGetUTF8String(result, kKeyTitle, name);
    });
}
