// The events the emulated host plays: crop and image size it carries out itself, selection and
// rasterizing need nothing on its one raster layer, and every other event goes to the loaded
// entry whose type ID is the event ID.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "host/ActionDescriptor.h"
#include "host/ActionSuites.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "host/PSEntryPoint.h"
#include "pluginapi/PIDescriptorCodes.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"

namespace {

constexpr double kMaxImageSide = 30000;

// value + 0.5 truncated, kept inside 16 bits: the numbers come from plug-ins.
int16_t RoundToInt16(double value)
{
    const double rounded = std::trunc(value + 0.5);
    if (std::isnan(rounded))
        return 0;
    return static_cast<int16_t>(std::clamp(rounded, double{INT16_MIN}, double{INT16_MAX}));
}

const _Descriptor* FindObject(const ActionItemList& items, DescriptorKeyID key)
{
    const _Descriptor* found = FindItem(items, key, typeObject);
    return found ? found : FindItem(items, key, typeGlobalObject);
}

// A new side of the image from a unit float item; the current side when there is none.
double NewSide(const _Descriptor* item, double current, double resolution)
{
    if (!item)
        return current;
    switch (item->LowCode()) {
    case unitPixels:
        return std::trunc(item->number + 0.5);
    case unitPercent:
        return std::trunc(current * item->number / 100 + 0.5);
    case unitDistance:
        return resolution > 0 ? std::trunc(resolution * item->number / 72 + 0.5) : current;
    default:
        return current;
    }
}

bool IsImageSide(double side)
{
    return side >= 1 && side <= kMaxImageSide;
}

// Nearest source index of a destination index, sampled at pixel centres.
int64_t NearestSource(int64_t destination, int64_t destinationSize, int64_t sourceSize)
{
    return std::min(sourceSize - 1, ((2 * destination + 1) * sourceSize) / (2 * destinationSize));
}

} // namespace

int16_t PSEmulator::PlayEvent(PIActionDescriptor* result, DescriptorEventID eventID,
                              PIActionDescriptor descriptor, int32_t playMode)
{
    if (result)
        *result = nullptr;
    int16_t answer = 0;
    bool answered = true;
    if (eventID == kEventCrop || eventID == kEventImageSize) {
        try {
            answer = eventID == kEventCrop ? PlayEventCrop(descriptor) : PlayEventImageSize(descriptor);
        } catch (int16_t code) {
            answer = code;
        } catch (const std::bad_alloc&) {
            answer = memFullErr;
        }
    } else if (eventID != kEventSelect && eventID != kRasterizeLayerEventID) {
        const PSEntryPoint* entry = PSEntryPoint::GetEntryPointFromTypeID(eventID);
        answered = entry != nullptr;
        answer = entry ? static_cast<int16_t>(CallEntryPoint(entry, result, descriptor, playMode))
                       : AnswerUnplayedEvent(eventID);
    }
    LogEvent(eventID, answer, answered);
    return answer;
}

int16_t PSEmulator::AnswerUnplayedEvent(DescriptorEventID eventID)
{
    if (!testHost_.strict)
        return 0;
    LUMAK_LOG_ERROR(static_cast<int32_t>(eventID));
    return kTestHostUnansweredEvent;
}

void PSEmulator::LogEvent(DescriptorEventID eventID, int16_t result, bool answered)
{
    if (testHost_.keepEventLog)
        eventLog_.push_back({eventID, result, answered});
}

int16_t PSEmulator::PlayEventCrop(PIActionDescriptor descriptor)
{
    const _Descriptor* to = descriptor ? FindObject(descriptor->items, kKeyTo) : nullptr;
    if (!to || to->LowCode() != kClassRectangle)
        return 0;
    const Rect16 current = documentImage.bounds;
    Rect16 kept = current;
    const std::pair<DescriptorKeyID, int16_t*> sides[] = {
        {kKeyTop, &kept.top}, {kKeyLeft, &kept.left}, {kKeyBottom, &kept.bottom}, {kKeyRight, &kept.right}};
    for (const _Descriptor& item : to->object) {
        if (item.type != typeUnitFloat || item.LowCode() != unitPixels)
            continue;
        for (const auto& [key, side] : sides)
            if (item.key == key)
                *side = RoundToInt16(item.number);
    }
    // An empty rectangle would leave a document of no pixels.
    if (kept.top < current.top || kept.left < current.left || kept.bottom > current.bottom ||
        kept.right > current.right || kept.bottom <= kept.top || kept.right <= kept.left)
        return kActionBadParameter;
    if (kept == current)
        return 0;
    ImageInfo cropped = imageInfo;
    cropped.bounds = Rect16{0, 0, static_cast<int16_t>(kept.bottom - kept.top),
                            static_cast<int16_t>(kept.right - kept.left)};
    cropped.rowBytes = int64_t{cropped.bounds.right} * imageInfo.bytesPerPixel;
    ResizeDocument(kept, cropped);
    return 0;
}

int16_t PSEmulator::PlayEventImageSize(PIActionDescriptor descriptor)
{
    if (!descriptor)
        return 0;
    const double width = documentImage.bounds.right - documentImage.bounds.left;
    const double height = documentImage.bounds.bottom - documentImage.bounds.top;
    const _Descriptor* resolutionItem = FindItem(descriptor->items, kKeyResolution, typeUnitFloat);
    const double resolution =
        resolutionItem && resolutionItem->LowCode() == unitResolution ? resolutionItem->number : 0;
    const double newWidth =
        NewSide(FindItem(descriptor->items, kKeyWidth, typeUnitFloat), width, resolution);
    const double newHeight =
        NewSide(FindItem(descriptor->items, kKeyHeight, typeUnitFloat), height, resolution);
    if (!IsImageSide(newWidth) || !IsImageSide(newHeight))
        return 0;
    if (newWidth == width && newHeight == height)
        return 0;

    ImageInfo resized = imageInfo;
    resized.bounds = Rect16{0, 0, static_cast<int16_t>(newHeight), static_cast<int16_t>(newWidth)};
    resized.rowBytes = static_cast<int64_t>(newWidth) * imageInfo.bytesPerPixel;
    if (resolution > 0 && (imageInfo.resolutionUnit == 1 || imageInfo.resolutionUnit == 2)) {
        const double perUnit = imageInfo.resolutionUnit == 2 ? resolution / 2.54 : resolution;
        resized.hResolution = static_cast<float>(perUnit);
        resized.vResolution = static_cast<float>(perUnit);
    }
    ResizeDocument(Rect16{0, 0, 0, 0}, resized);
    return 0;
}

namespace {

// Moves the kept rectangle of the image to its top-left corner, row by row; the rows only move
// towards the start, so each move reads bytes no earlier move wrote.
void MoveKeptRectangle(PSEmulator::ImageRec& image, const Rect16& kept, int64_t newRowBytes)
{
    uint8_t* pixels = image.LockBuffer();
    if (!pixels)
        return;
    const int64_t rows = kept.bottom - kept.top;
    for (int64_t r = 0; r < rows; ++r)
        std::memmove(pixels + r * newRowBytes,
                     pixels + (kept.top - image.bounds.top + r) * image.rowBytes +
                         (kept.left - image.bounds.left) * image.columnStep,
                     static_cast<size_t>(newRowBytes));
    image.UnlockBuffer();
}

// Nearest-neighbour resampling of the whole image into the new geometry.
void ResampleImage(PSEmulator::ImageRec& image, const ImageInfo& info)
{
    PSEmulator::ImageRec resized;
    resized.tiffHeader = image.tiffHeader;
    resized = info;
    const uint8_t* source = image.LockBuffer();
    uint8_t* destination = resized.LockBuffer();
    if (source && destination) {
        const int64_t rows = resized.Rows(), columns = resized.Columns();
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t sourceRow = NearestSource(r, rows, image.Rows());
            for (int64_t c = 0; c < columns; ++c)
                std::memcpy(destination + r * resized.rowBytes + c * resized.columnStep,
                            source + sourceRow * image.rowBytes +
                                NearestSource(c, columns, image.Columns()) * image.columnStep,
                            static_cast<size_t>(resized.columnStep));
        }
    }
    image.UnlockBuffer();
    resized.UnlockBuffer();
    std::swap(image.buffer, resized.buffer);
    std::swap(image.bufferSize, resized.bufferSize);
}

} // namespace

// Source and document change together, so that what a later filter reads lines up with what it
// writes; the record then describes the new size. An empty `kept` resamples instead of cropping.
// A selection made by a selection module no longer fits and is dropped.
void PSEmulator::ResizeDocument(const Rect16& kept, const ImageInfo& newInfo)
{
    const bool crop = kept.bottom > kept.top && kept.right > kept.left;
    const ImageInfo maskInfo = MaskInfo(newInfo);
    const std::pair<ImageRec*, const ImageInfo*> images[] = {
        {&sourceImage, &newInfo}, {&documentImage, &newInfo}, {&maskImage, &maskInfo}};
    for (const auto& [image, info] : images) {
        if (!image->buffer)
            continue;
        if (crop)
            MoveKeptRectangle(*image, kept, info->rowBytes);
        else
            ResampleImage(*image, *info);
        *image = *info;
    }
    imageInfo = newInfo;
    selection_.clear();
    FillImageGeometry();
}
