/*
 * Answers a plug-in's queries about the application, the document, its background layer and its
 * target channel with lists of descriptor items. AnswerHostQuery matches the reference and passes
 * the image info to the function that builds the list. A reference that matches none of them, or a
 * query about an image when there is none, gets nullopt.
 */
#include "host/HostQueryAnswers.h"

#include <cmath>

#include "pluginapi/PIDescriptorCodes.h"

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kCentimetresPerInch = 2.54;

// What the answers say about an image mode.
struct ModeFacts {
    DescriptorEnumID modeValue = 0;
    int32_t depth = 0;
    const char* channelName = "";
    int32_t channelCount = 0;
};

ModeFacts FactsOfMode(int16_t mode)
{
    // The 8-bit and 16-bit variants of a mode share one enum value and differ in depth. An
    // unlisted mode gets the zero and empty defaults.
    switch (mode) {
    case 1: return {kEnumGrayscale, 8, "Gray", 1};
    case 3: return {kEnumRGBColor, 8, "RGB", 3};
    case 4: return {kEnumCMYKColor, 8, "CMYK", 4};
    case 10: return {kEnumGrayscale, 16, "Gray", 1};
    case 11: return {kEnumRGBColor, 16, "RGB", 3};
    case 13: return {kEnumCMYKColor, 16, "CMYK", 4};
    default: return {};
    }
}

// Pixels per inch. A resolution that is not positive would turn the sizes in points into
// infinities, so it counts as the default 72 like an unknown unit.
double ResolutionInPixelsPerInch(const ImageInfo& info)
{
    // Unit 1 is per inch and unit 2 per centimetre, so 100 per centimetre becomes 254. The
    // horizontal resolution stands for both directions.
    double resolution = kPointsPerInch;
    if (info.resolutionUnit == 1)
        resolution = info.hResolution;
    else if (info.resolutionUnit == 2)
        resolution = info.hResolution * kCentimetresPerInch;
    // An infinite resolution is caught as well, since it would shrink the sizes to 0 points.
    return std::isfinite(resolution) && resolution > 0 ? resolution : kPointsPerInch;
}

_Descriptor ModeItem(const ImageInfo& info)
{
    return MakeEnumeratedItem(kKeyMode, kEnumTypeMode, FactsOfMode(info.mode).modeValue);
}

ActionItemList ApplicationAnswer(const PSEventHost& host)
{
    ActionItemList items;
    items.push_back(MakeStringItem(kKeyHostName, host.HostName()));
    return items;
}

ActionItemList DocumentAnswer(const ImageInfo& info, const PSEventHost& host)
{
    const double resolution = ResolutionInPixelsPerInch(info);
    const double width = info.bounds.right - info.bounds.left;
    const double height = info.bounds.bottom - info.bounds.top;
    ActionItemList items;
    // Without a title from the host the item is left out, not sent empty.
    if (auto title = host.DocumentTitle())
        items.push_back(MakeStringItem(kKeyTitle, *title));
    items.push_back(ModeItem(info));
    items.push_back(MakeIntegerItem(kKeyDepth, FactsOfMode(info.mode).depth));
    items.push_back(MakeUnitFloatItem(kKeyResolution, unitResolution, resolution));
    // Pixels times 72 over pixels per inch gives points: 600 pixels at 300 per inch are 144
    // points.
    items.push_back(MakeUnitFloatItem(kKeyWidth, unitDistance, width * kPointsPerInch / resolution));
    items.push_back(MakeUnitFloatItem(kKeyHeight, unitDistance, height * kPointsPerInch / resolution));
    items.push_back(MakeIntegerItem(kKeyNumberOfChannels, info.planes));
    // The layer count is 0 even though the background layer can be queried; that one answers with
    // layer ID 0.
    items.push_back(MakeIntegerItem(kKeyNumberOfLayers, 0));
    return items;
}

ActionItemList BackgroundLayerAnswer(const ImageInfo& info)
{
    ActionItemList items;
    items.push_back(MakeStringItem(kKeyName, "Background"));
    items.push_back(MakeBooleanItem(kKeyVisible, true));
    items.push_back(ModeItem(info));
    items.push_back(MakeIntegerItem(kKeyOpacity, 100));
    items.push_back(MakeIntegerItem(kKeyLayerID, 0));
    items.push_back(MakeBooleanItem(kKeyBackground, true));
    return items;
}

ActionItemList TargetChannelAnswer(const ImageInfo& info)
{
    const ModeFacts facts = FactsOfMode(info.mode);
    ActionItemList items;
    items.push_back(MakeStringItem(kKeyChannelName, facts.channelName));
    items.push_back(MakeIntegerItem(kKeyItemIndex, 0));
    // The count follows the mode and not the planes: an RGB image with four planes reports 3 here
    // and 4 in the document answer.
    items.push_back(MakeIntegerItem(kKeyCount, facts.channelCount));
    items.push_back(MakeBooleanItem(kKeyVisible, true));
    return items;
}

bool IsTarget(const PIActionReferenceRecord& reference, DescriptorClassID desiredClass)
{
    return reference.desiredClass == desiredClass && reference.form == kEnumTypeOrdinal &&
           reference.value == kEnumTarget;
}

bool IsBackgroundLayer(const PIActionReferenceRecord& reference)
{
    // The background layer is reached by its own class, whatever the form of the reference, or as
    // the target layer.
    return (reference.desiredClass == kClassBackgroundLayer && reference.value == kKeyBackground) ||
           IsTarget(reference, kClassLayer);
}

} // namespace

std::optional<ActionItemList> AnswerHostQuery(const PIActionReferenceRecord& reference,
                                              const PSEventHost& host)
{
    // Comes before the image check because the host's name can be told with no image open.
    if (IsTarget(reference, kClassApplication))
        return ApplicationAnswer(host);
    const ImageInfo& info = host.DocumentImageInfo();
    // An image info without planes stands for no open document.
    if (info.planes <= 0)
        return std::nullopt;
    if (IsTarget(reference, kClassDocument))
        return DocumentAnswer(info, host);
    if (IsBackgroundLayer(reference))
        return BackgroundLayerAnswer(info);
    if (IsTarget(reference, kClassChannel))
        return TargetChannelAnswer(info);
    return std::nullopt;
}
