/*
 * Plays the host for plug-ins: it fills the filter record and the structures it points to, then
 * runs entry points through CallEntryPoint. A filter run hands over a descriptor, sends
 * Parameters, Prepare and Start, repeats Continue while rectangles are requested, sends Finish and
 * takes the descriptor back. filterRecord, descriptorParameters and pluginData are shared by all
 * filter runs of an emulator, so a nested run may need them saved. Automation plug-ins get a
 * message with their own copy of the descriptor instead.
 */
#include "host/PSEmulator.h"

#include <algorithm>
#include <new>

#include "host/ActionDescriptor.h"
#include "host/BasicSuite.h"
#include "host/BufferSuite.h"
#include "host/DescriptorHandle.h"
#include "host/DescriptorParameterProcs.h"
#include "host/HandleSuite.h"
#include "host/HostErrors.h"
#include "host/ImageFile.h"
#include "host/MoreSuites.h"
#include "host/PropertySuite.h"
#include "host/PSEntryPoint.h"
#include "platform/Handle.h"
#include "pluginapi/PIResultCodes.h"
#include "shared/LumakErrors.h"

PSEmulator* PSEmulator::sCurrentEmulator = nullptr;

namespace {

constexpr Fixed kOne = 0x10000;
constexpr Fixed kDefaultResolution = 72 * kOne;
constexpr int16_t kUnitInches = 1;
constexpr int16_t kUnitCentimetres = 2;
constexpr int16_t kNoColorSpace = -1;

Fixed ToFixedPixelsPerInch(float resolution, int16_t unit)
{
    // The added half rounds a positive value to the nearest 1/65536. A resolution of 100 per
    // centimetre becomes 254 per inch, or 16646144; an unknown unit gives 72 per inch.
    if (unit == kUnitInches)
        return static_cast<Fixed>(resolution * 65536.0 + 0.5);
    if (unit == kUnitCentimetres)
        return static_cast<Fixed>(resolution * 2.54 * 65536.0 + 0.5);
    return kDefaultResolution;
}

int16_t ColorSpaceOfMode(int16_t mode)
{
    switch (mode) {
    case plugInModeGrayScale:
    case plugInModeDuotone:
        return plugIncolorServicesGraySpace;
    case plugInModeRGBColor:
        return plugIncolorServicesRGBSpace;
    case plugInModeCMYKColor:
        return plugIncolorServicesCMYKSpace;
    case plugInModeLabColor:
        return plugIncolorServicesLabSpace;
    case plugInModeHSLColor:
        return plugIncolorServicesHSLSpace;
    case plugInModeHSBColor:
        return plugIncolorServicesHSBSpace;
    default:
        return kNoColorSpace;
    }
}

bool IsEmpty(const PIRect16& rect)
{
    // Inverted rectangles count as empty too.
    return rect.bottom <= rect.top || rect.right <= rect.left;
}

} // namespace

PSEmulator::PSEmulator(void* platformData, TestHost testHost)
    : bufferProcs(BufferSuite::sProcs),
      handleProcs(HandleSuite::sProcs),
      platformData_(platformData),
      testHost_(testHost)
{
    filterRecord.platformData = platformData_;
    documentImage.tiffHeader = true;
    // The newest emulator becomes the current one, and its setting decides for the whole process
    // whether more suites are offered.
    sCurrentEmulator = this;
    OfferMoreSuites(testHost_.moreSuites);
}

PSEmulator::~PSEmulator()
{
    // An emulator that has been replaced must not clear the pointer or the suites of its
    // successor.
    if (sCurrentEmulator == this) {
        sCurrentEmulator = nullptr;
        OfferMoreSuites(false);
    }
    plat::DisposeHandle(filterRecord.parameters);
    imageFile.reset();
    // The record's iCCprofileData is this same handle, so it is disposed of here and not through
    // the record.
    plat::DisposeHandle(iccProfile);
}

std::optional<std::string> PSEmulator::DocumentTitle() const
{
    // Without an image file there is no title, and the document answer then leaves the item out.
    if (!imageFile)
        return std::nullopt;
    std::string name;
    imageFile->file.GetFileName(name);
    return name;
}

std::string PSEmulator::HostName() const
{
    // An empty name in the test host falls back to the base class's name.
    return testHost_.hostName.empty() ? PSEventHost::HostName() : testHost_.hostName;
}

// ---- The filter record ----

void PSEmulator::BuildFilterRecord()
{
    // The record owns its parameters handle, which must go before the reset below loses the
    // pointer.
    plat::DisposeHandle(filterRecord.parameters);
    filterRecord = FilterRecord{};
    filterRecord.platformData = platformData_;

    filterRecord.abortProc = TestAbort;
    filterRecord.progressProc = UpdateProgress;
    filterRecord.planes = imageInfo.planes;
    filterRecord.background = {65535, 65535, 65535};
    filterRecord.foreground = {0, 0, 0};
    filterRecord.maxSpace = static_cast<int32_t>(BufferSuite::sSpaceBytes);
    filterRecord.inHiPlane = static_cast<int16_t>(imageInfo.planes - 1);
    filterRecord.outHiPlane = static_cast<int16_t>(imageInfo.planes - 1);
    // Writes into the record, so it has to follow the reset above.
    SetFilterColors();
    filterRecord.hostSig = testHost_.hostSignature;
    filterRecord.imageMode = imageInfo.mode;
    filterRecord.bufferProcs = &bufferProcs;
    filterRecord.handleProcs = &handleProcs;
    filterRecord.displayPixels = DisplayPixels;
    filterRecord.filterCase = FilterCase();
    filterRecord.dummyPlaneValue = -1;
    filterRecord.advanceState = AdvanceState;
    filterRecord.supportsPadding = true;
    filterRecord.inputPadding = plugInWantsErrorOnBoundsException;
    filterRecord.outputPadding = plugInWantsErrorOnBoundsException;
    filterRecord.maskPadding = plugInWantsErrorOnBoundsException;
    filterRecord.samplingSupport = hostSupportsIntegralSampling;
    filterRecord.inputRate = kOne;
    filterRecord.maskRate = kOne;
    filterRecord.colorServices = ColorServices;
    filterRecord.inLayerPlanes = imageInfo.planes;
    // The last plane serves as transparency: 4 planes are announced as 3 layer planes and 1 mask.
    // A single plane stays an image plane.
    if (testHost_.transparencyPlane && imageInfo.planes > 1) {
        filterRecord.inLayerPlanes = static_cast<int16_t>(imageInfo.planes - 1);
        filterRecord.inTransparencyMask = 1;
    }
    filterRecord.inTileHeight = testHost_.tileHeight;
    filterRecord.inTileWidth = testHost_.tileWidth;
    filterRecord.descriptorParameters = &descriptorParameters;
    // The tables are const while the record's fields are not, hence the casts here and below.
    filterRecord.channelPortProcs = const_cast<ChannelPortProcs*>(&sChannelPortProcs);
    filterRecord.documentInfo = &documentInfo;
    filterRecord.sSPBasic = &gHostBasicSuite;
    // Bits per sample: 6 bytes for 3 planes give 48 / 3 = 16. Without planes the depth is 0 and
    // the division is avoided.
    filterRecord.depth =
        imageInfo.planes > 0 ? static_cast<int32_t>(imageInfo.bytesPerPixel * 8 / imageInfo.planes) : 0;
    filterRecord.iCCprofileData = iccProfile;
    filterRecord.iCCprofileSize = static_cast<int32_t>(plat::HandleSize(iccProfile));
    filterRecord.bigDocumentData = &bigDocument;

    // Reset in place, so the pointer stored in the record above stays valid. The property and
    // descriptor procs stay unset unless the test host offers more suites.
    descriptorParameters = PIDescriptorParameters{};
    if (testHost_.moreSuites) {
        filterRecord.propertyProcs = const_cast<PropertyProcs*>(&gPropertyProcs);
        descriptorParameters.readDescriptorProcs = const_cast<ReadDescriptorProcs*>(&gReadDescriptorProcs);
        descriptorParameters.writeDescriptorProcs =
            const_cast<WriteDescriptorProcs*>(&gWriteDescriptorProcs);
    }
    documentInfo = ReadImageDocumentDesc{};
    documentInfo.imageMode = imageInfo.mode;
    documentInfo.depth = filterRecord.depth;
    // Both lists start at the same first channel; FillChannelDescriptions links the others behind
    // it.
    documentInfo.targetCompositeChannels = &channelDescriptions[0];
    documentInfo.mergedCompositeChannels = &channelDescriptions[0];
    if (testHost_.layerMask)
        documentInfo.targetLayerMask = &layerMaskDescription;
    // The descriptions must be filled first: that step resets them, bounds included, and the
    // geometry step then sets the bounds.
    FillChannelDescriptions();
    FillImageGeometry();
}

// Everything that follows the image's size and resolution, so that a crop or a resize can bring
// the record up to date without touching what the plug-ins keep in it.
void PSEmulator::FillImageGeometry()
{
    const Rect16& bounds = imageInfo.bounds;
    // The vertical extent comes first in the point, so v is the height and h the width.
    const PIPoint16 size{static_cast<int16_t>(bounds.bottom - bounds.top),
                         static_cast<int16_t>(bounds.right - bounds.left)};
    filterRecord.imageSize = size;
    filterRecord.wholeSize = size;
    filterRecord.filterRect = bounds;
    filterRecord.imageHRes = ToFixedPixelsPerInch(imageInfo.hResolution, imageInfo.resolutionUnit);
    filterRecord.imageVRes = ToFixedPixelsPerInch(imageInfo.vResolution, imageInfo.resolutionUnit);

    // The document's bounds start at 0, 0, while the filter rectangle and the channel bounds keep
    // the image's own origin.
    documentInfo.bounds = VRect{0, 0, size.v, size.h};
    documentInfo.hResolution = filterRecord.imageHRes;
    documentInfo.vResolution = filterRecord.imageVRes;
    const VRect imageBounds{bounds.top, bounds.left, bounds.bottom, bounds.right};
    for (ReadChannelDesc& channel : channelDescriptions)
        channel.bounds = imageBounds;
    layerMaskDescription.bounds = imageBounds;

    // Repeats the two sizes in 32-bit fields after a reset, so the structure holds nothing from an
    // earlier size.
    bigDocument = BigDocumentStruct{};
    bigDocument.imageSize32 = VPoint{size.v, size.h};
    bigDocument.wholeSize32 = VPoint{size.v, size.h};
}

void PSEmulator::FillChannelDescriptions()
{
    const int count = std::clamp<int>(imageInfo.planes, 0, kMaxPlanes);
    // Goes over all kMaxPlanes entries, not just those in use, so channels of an earlier image
    // with more planes do not survive. Reads go to the source image and writes to the document
    // image.
    for (int i = 0; i < kMaxPlanes; ++i) {
        channelDescriptions[i] = ReadChannelDesc{};
        readPorts[i] = ChannelPort{&sourceImage, i};
        writePorts[i] = ChannelPort{&documentImage, i};
    }
    for (int i = 0; i < count; ++i) {
        ReadChannelDesc& channel = channelDescriptions[i];
        // Chains the channels into a list that ends in null: with 3 planes, 0 leads to 1, 1 to 2,
        // and 2 ends it.
        channel.next = i + 1 < count ? &channelDescriptions[i + 1] : nullptr;
        channel.port = ToPort(&readPorts[i]);
        channel.writePort = ToPort(&writePorts[i]);
        channel.depth = filterRecord.depth;
        channel.channelType = static_cast<int16_t>(imageInfo.planes == 3 ? ctRed + i : ctCyan + i);
        channel.target = true;
        channel.shown = true;
    }
    // The mask reads and writes through a single port, unlike the channels. It is filled in
    // regardless, but the document info points to it only when the test host has a layer mask.
    layerMaskPort = ChannelPort{&maskImage, 0};
    layerMaskDescription = ReadChannelDesc{};
    layerMaskDescription.port = ToPort(&layerMaskPort);
    layerMaskDescription.writePort = ToPort(&layerMaskPort);
    layerMaskDescription.depth = filterRecord.depth;
    layerMaskDescription.target = true;
}

int16_t PSEmulator::FilterCase() const
{
    if (testHost_.selectionMask)
        return testHost_.transparencyPlane ? filterCaseEditableTransparencyWithSelection
                                           : filterCaseFlatImageWithSelection;
    return testHost_.transparencyPlane ? filterCaseEditableTransparencyNoSelection
                                       : filterCaseFlatImageNoSelection;
}

ImageInfo PSEmulator::PlaneInfo(const ImageInfo& info, int32_t bytes)
{
    ImageInfo plane = info;
    plane.planes = 1;
    plane.bytesPerPixel = bytes;
    // Rows are packed without padding: 100 pixels of 2 bytes take 200 bytes.
    plane.rowBytes = int64_t{info.bounds.right - info.bounds.left} * bytes;
    return plane;
}

ImageInfo PSEmulator::MaskInfo(const ImageInfo& info) const
{
    return PlaneInfo(info, bytesPerSample);
}

// White and black in the image's colour space; modes without one keep the unconverted values.
void PSEmulator::SetFilterColors()
{
    const int16_t start[2][4] = {{255, 255, 255, 255}, {0, 0, 0, 0}};
    uint8_t* targets[2] = {filterRecord.backColor, filterRecord.foreColor};
    const int16_t space = ColorSpaceOfMode(imageInfo.mode);
    for (int which = 0; which < 2; ++which) {
        // Built anew for each colour, because the conversion leaves its result in colorComponents.
        ColorServicesInfo info{plugIncolorServicesConvertColor, plugIncolorServicesRGBSpace, space,
                               {start[which][0], start[which][1], start[which][2], start[which][3]}};
        // An image without planes, a mode without a colour space and a failed conversion all end
        // in the plain 255 or 0 values.
        const bool converted = imageInfo.planes > 0 && space != kNoColorSpace &&
                               ConvertColorSpace(info) == noErr;
        for (int c = 0; c < 4; ++c)
            targets[which][c] =
                static_cast<uint8_t>(converted ? info.colorComponents[c] : start[which][c]);
    }
}

// ---- Running plug-ins ----

int32_t PSEmulator::CallEntryPoint(const PSEntryPoint* entry, PIActionDescriptor* result,
                                   PIActionDescriptor descriptor, int32_t playMode)
{
    // The entry's kind chooses the protocol. A null entry, an unknown kind, or a selection module
    // the test host does not allow is answered with 1, and nothing runs.
    if (entry && entry->kind == kPSFilterKind)
        return CallFilterPlugin(entry, result, descriptor, playMode);
    if (entry && entry->kind == kPSAutomationKind)
        return CallAutomationPlugin(entry, result, descriptor, playMode);
    if (entry && entry->kind == kPSSelectionKind && testHost_.selectionModules)
        return CallSelectionPlugin(entry, result, descriptor, playMode);
    return 1;
}

int32_t PSEmulator::CallAutomationPlugin(const PSEntryPoint* entry, PIActionDescriptor* result,
                                         PIActionDescriptor descriptor, int32_t playMode)
{
    // Cleared first, so the caller finds null and not a stale pointer when the entry is missing.
    if (result)
        *result = nullptr;
    if (!entry)
        return kPSEntryNotFound;
    // The plug-in owns the descriptor it is given and may replace it by the one it recorded; the
    // caller keeps its own.
    PIActionParameters parameters{playMode, 0, descriptor ? new PIActionDescriptorRecord{*descriptor} : nullptr};
    PSActionsPlugInMessage message{};
    message.d.checksum = static_cast<int32_t>(kSPMessageDataChecksum);
    message.d.self = reinterpret_cast<SPPluginRef>(const_cast<PSEntryPoint*>(entry));
    message.d.basic = &gHostBasicSuite;
    message.actionParameters = &parameters;

    int32_t answer = 1;
    // DoIt and unload follow just when the reload succeeds; otherwise the answer stays 1. The
    // answer to the unload is ignored, so the caller gets the one from DoIt.
    if (entry->CallAutomationPlugin(kSPAccessCaller, kSPAccessReloadSelector, &message) == 0) {
        answer = entry->CallAutomationPlugin(kPSPhotoshopCaller, kPSDoIt, &message);
        entry->CallAutomationPlugin(kSPAccessCaller, kSPAccessUnloadSelector, &message);
    }
    // Whatever descriptor the plug-in left passes to the caller, who then owns it; with no one to
    // take it, it is deleted here.
    if (result)
        *result = parameters.descriptor;
    else
        delete parameters.descriptor;
    EndProgress();
    return answer;
}

namespace {

// What a nested filter call must not leave changed for the call around it.
struct SavedFilterCall {
    FilterRecord record;
    PIDescriptorParameters parameters;
    intptr_t data;
};

} // namespace

int16_t PSEmulator::CallFilterPlugin(const PSEntryPoint* entry, PIActionDescriptor* result,
                                     PIActionDescriptor descriptor, int32_t playMode)
{
    // Answering 0 here would tell the caller the effect was applied when nothing ran.
    if (!entry || !entry->GetEntryPointAddress()) {
        LUMAK_LOG_ERROR(kHostErrFilterFailed);
        return kHostErrFilterFailed;
    }
    // Saved before the fields below change. A depth above zero means a filter is already running
    // and has started this one, and the outer run still needs its record, parameters and data.
    std::optional<SavedFilterCall> saved;
    if (filterDepth_ > 0 && testHost_.restoreRecordAroundNestedCall)
        saved = SavedFilterCall{filterRecord, descriptorParameters, pluginData};
    ++filterDepth_;

    filterRecord.plugInRef = reinterpret_cast<SPPluginRef>(const_cast<PSEntryPoint*>(entry));
    PIDescriptorHandle given = HandOverDescriptor(descriptorParameters, descriptor, playMode);

    int16_t startResult = 0;
    int16_t finishResult = 0;
    // When StartFilter fails it has already sent Finish, so neither Continue nor a second Finish
    // may follow.
    if (StartFilter(*entry, startResult)) {
        // A caller that wants the descriptor back gets a run without Continue, from Start straight
        // to Finish.
        if (!result)
            ContinueFilter(*entry, startResult);
        finishResult = FinishFilter(*entry);
    }
    // Must come before the restore below, which would overwrite the descriptor the plug-in left.
    TakeBackDescriptor(descriptorParameters, given, result);

    --filterDepth_;
    if (saved) {
        filterRecord = saved->record;
        descriptorParameters = saved->parameters;
        pluginData = saved->data;
    }
    EndProgress();
    // A failure in Start or Continue takes precedence over the result of Finish.
    return startResult != 0 ? startResult : finishResult;
}

PIDescriptorHandle PSEmulator::HandOverDescriptor(PIDescriptorParameters& parameters,
                                                  PIActionDescriptor descriptor, int32_t playMode)
{
    // Without a descriptor the plug-in gets a null handle. The handle is also returned, because
    // the plug-in can replace the one in the parameters.
    PIDescriptorHandle given = descriptor ? MakeDescriptorHandle(descriptor->items) : nullptr;
    parameters.descriptor = given;
    parameters.playInfo = playMode;
    return given;
}

// The plug-in may have disposed of the given handle and left another one: both go.
void PSEmulator::TakeBackDescriptor(PIDescriptorParameters& parameters, PIDescriptorHandle given,
                                    PIActionDescriptor* result)
{
    if (result) {
        // The items are read out before the handle is disposed of below. An unreadable handle or a
        // lack of memory for the record gives the caller null.
        auto items = ReadDescriptorHandle(parameters.descriptor);
        *result = items ? new (std::nothrow) PIActionDescriptorRecord{std::move(*items)} : nullptr;
    }
    PIDescriptorHandle left = parameters.descriptor;
    plat::DisposeHandle(left);
    // When the plug-in kept the given handle, both pointers are the same and a second disposal
    // would free it twice.
    if (given != left)
        plat::DisposeHandle(given);
    parameters.descriptor = nullptr;
}

bool PSEmulator::FilterHasWork() const
{
    // One rectangle that is not empty is enough; the plug-in ends the Continue loop by emptying
    // both.
    return !IsEmpty(filterRecord.inRect) || !IsEmpty(filterRecord.outRect);
}

void PSEmulator::CallSelector(const PSEntryPoint& entry, int16_t selector, int16_t& result)
{
    entry.CallFilterPlugin(selector, &filterRecord, &pluginData, &result);
}

// Parameters, Prepare and Start; a failure sends Finish at once, and the run sends it no more.
bool PSEmulator::StartFilter(const PSEntryPoint& entry, int16_t& startResult)
{
    for (int16_t selector :
         {filterSelectorParameters, filterSelectorPrepare, filterSelectorStart}) {
        CallSelector(entry, selector, startResult);
        if (startResult != 0) {
            // The plug-in's own code is replaced by the host's general one, so callers cannot tell
            // which selector failed.
            startResult = kHostErrFilterFailed;
            FinishFilter(entry);
            return false;
        }
    }
    return true;
}

void PSEmulator::ContinueFilter(const PSEntryPoint& entry, int16_t& startResult)
{
    while (FilterHasWork()) {
        // The rectangles the plug-in has asked for are served first, and Continue then lets it
        // work on them and ask for the next ones. A failed advance skips Continue.
        int16_t result = AdvanceState();
        if (result == 0)
            CallSelector(entry, filterSelectorContinue, result);
        if (result != 0) {
            // Leaves without sending Finish; CallFilterPlugin sends it after this returns.
            startResult = kHostErrFilterFailed;
            return;
        }
    }
}

int16_t PSEmulator::FinishFilter(const PSEntryPoint& entry)
{
    // Finish goes out even when the last output cannot be committed, so the plug-in can clean up.
    const int16_t advanceResult = AdvanceState();
    int16_t finishResult = 0;
    CallSelector(entry, filterSelectorFinish, finishResult);
    // A failure in either step fails the run, even if the other one succeeded.
    return advanceResult != 0 || finishResult != 0 ? kHostErrFilterFailed : 0;
}
