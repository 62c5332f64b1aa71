#include "host/HostQueryAnswers.h"

#include <cmath>

namespace {

constexpr DescriptorFormID kFormOrdinal = PIFourCC("Ordn");
constexpr uint32_t kTarget = PIFourCC("Trgt");
constexpr uint32_t kBackground = PIFourCC("Bckg");
constexpr DescriptorKeyID kMode = PIFourCC("Md  ");
constexpr DescriptorKeyID kVisible = PIFourCC("Vsbl");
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
    switch (mode) {
    case 1: return {PIFourCC("Gryc"), 8, "Gray", 1};
    case 3: return {PIFourCC("RGBC"), 8, "RGB", 3};
    case 4: return {PIFourCC("ECMY"), 8, "CMYK", 4};
    case 10: return {PIFourCC("Gryc"), 16, "Gray", 1};
    case 11: return {PIFourCC("RGBC"), 16, "RGB", 3};
    case 13: return {PIFourCC("ECMY"), 16, "CMYK", 4};
    default: return {};
    }
}

// Pixels per inch. A resolution that is not positive would turn the sizes in points into
// infinities, so it counts as the default 72 like an unknown unit.
double ResolutionInPixelsPerInch(const ImageInfo& info)
{
    double resolution = kPointsPerInch;
    if (info.resolutionUnit == 1)
        resolution = info.hResolution;
    else if (info.resolutionUnit == 2)
        resolution = info.hResolution * kCentimetresPerInch;
    return std::isfinite(resolution) && resolution > 0 ? resolution : kPointsPerInch;
}

_Descriptor ModeItem(const ImageInfo& info)
{
    return MakeEnumeratedItem(kMode, kMode, FactsOfMode(info.mode).modeValue);
}

ActionItemList ApplicationAnswer(const PSEventHost& host)
{
    ActionItemList items;
    items.push_back(MakeStringItem(PIFourCC("HstN"), host.HostName()));
    return items;
}

ActionItemList DocumentAnswer(const ImageInfo& info, const PSEventHost& host)
{
    const double resolution = ResolutionInPixelsPerInch(info);
    const double width = info.bounds.right - info.bounds.left;
    const double height = info.bounds.bottom - info.bounds.top;
    ActionItemList items;
    if (auto title = host.DocumentTitle())
        items.push_back(MakeStringItem(PIFourCC("Ttl "), *title));
    items.push_back(ModeItem(info));
    items.push_back(MakeIntegerItem(PIFourCC("Dpth"), FactsOfMode(info.mode).depth));
    items.push_back(MakeUnitFloatItem(PIFourCC("Rslt"), unitResolution, resolution));
    items.push_back(MakeUnitFloatItem(PIFourCC("Wdth"), unitDistance, width * kPointsPerInch / resolution));
    items.push_back(MakeUnitFloatItem(PIFourCC("Hght"), unitDistance, height * kPointsPerInch / resolution));
    items.push_back(MakeIntegerItem(PIFourCC("NmbO"), info.planes));
    items.push_back(MakeIntegerItem(PIFourCC("NmbL"), 0));
    return items;
}

ActionItemList BackgroundLayerAnswer(const ImageInfo& info)
{
    ActionItemList items;
    items.push_back(MakeStringItem(PIFourCC("Nm  "), "Background"));
    items.push_back(MakeBooleanItem(kVisible, true));
    items.push_back(ModeItem(info));
    items.push_back(MakeIntegerItem(PIFourCC("Opct"), 100));
    items.push_back(MakeIntegerItem(PIFourCC("LyrI"), 0));
    items.push_back(MakeBooleanItem(kBackground, true));
    return items;
}

ActionItemList TargetChannelAnswer(const ImageInfo& info)
{
    const ModeFacts facts = FactsOfMode(info.mode);
    ActionItemList items;
    items.push_back(MakeStringItem(PIFourCC("ChnN"), facts.channelName));
    items.push_back(MakeIntegerItem(PIFourCC("ItmI"), 0));
    items.push_back(MakeIntegerItem(PIFourCC("Cnt "), facts.channelCount));
    items.push_back(MakeBooleanItem(kVisible, true));
    return items;
}

bool IsTarget(const PIActionReferenceRecord& reference, DescriptorClassID desiredClass)
{
    return reference.desiredClass == desiredClass && reference.form == kFormOrdinal &&
           reference.value == kTarget;
}

bool IsBackgroundLayer(const PIActionReferenceRecord& reference)
{
    return (reference.desiredClass == PIFourCC("BckL") && reference.value == kBackground) ||
           IsTarget(reference, PIFourCC("Lyr "));
}

} // namespace

std::optional<ActionItemList> AnswerHostQuery(const PIActionReferenceRecord& reference,
                                              const PSEventHost& host)
{
    if (IsTarget(reference, PIFourCC("capp")))
        return ApplicationAnswer(host);
    const ImageInfo& info = host.DocumentImageInfo();
    if (info.planes <= 0)
        return std::nullopt;
    if (IsTarget(reference, PIFourCC("Dcmn")))
        return DocumentAnswer(info, host);
    if (IsBackgroundLayer(reference))
        return BackgroundLayerAnswer(info);
    if (IsTarget(reference, PIFourCC("Chnl")))
        return TargetChannelAnswer(info);
    return std::nullopt;
}
