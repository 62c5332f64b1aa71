// Selection modules run by a test host. The module writes its new selection through the new
// channel's port into a blank 8-bit plane of the document's size; the selection modules of this
// system write 8-bit samples whatever the document's depth.

#include <cstring>

#include "host/BasicSuite.h"
#include "host/DescriptorParameterProcs.h"
#include "host/HostErrors.h"
#include "host/PSEmulator.h"
#include "host/PSEntryPoint.h"
#include "shared/LumakErrors.h"

namespace {

// The tile size offered for the new channel when the test host sets none.
constexpr int32_t kSelectionTileSide = 256;

int32_t TileSide(int16_t side)
{
    return side > 0 ? side : kSelectionTileSide;
}

} // namespace

void PSEmulator::PrepareNewSelection()
{
    newSelectionImage = PlaneInfo(imageInfo, 1);
    if (uint8_t* plane = newSelectionImage.LockBuffer())
        std::memset(plane, 0, static_cast<size_t>(newSelectionImage.GetBufferSize()));
    newSelectionImage.UnlockBuffer();

    newSelectionWritten_ = false;
    newSelectionPort = ChannelPort{&newSelectionImage, 0};
    newSelectionDescription = ReadChannelDesc{};
    newSelectionDescription.port = ToPort(&newSelectionPort);
    newSelectionDescription.writePort = ToPort(&newSelectionPort);
    const Rect16& bounds = imageInfo.bounds;
    newSelectionDescription.bounds = VRect{bounds.top, bounds.left, bounds.bottom, bounds.right};
    newSelectionDescription.depth = 8;
    newSelectionDescription.tileSize =
        VPoint{TileSide(testHost_.tileHeight), TileSide(testHost_.tileWidth)};
    newSelectionDescription.target = true;
    newSelectionDescription.shown = true;
}

int16_t PSEmulator::CallSelectionPlugin(const PSEntryPoint* entry, PIActionDescriptor* result,
                                        PIActionDescriptor descriptor, int32_t playMode)
{
    if (result)
        *result = nullptr;
    // As for a filter: answering 0 would report a selection that was never made.
    if (!entry || !entry->GetEntryPointAddress()) {
        LUMAK_LOG_ERROR(kHostErrFilterFailed);
        return kHostErrFilterFailed;
    }
    try {
        PrepareNewSelection();
    } catch (int16_t code) {
        LUMAK_LOG_ERROR(code);
        return code;
    }
    selectionDescriptorParameters = PIDescriptorParameters{};
    selectionDescriptorParameters.readDescriptorProcs = descriptorParameters.readDescriptorProcs;
    selectionDescriptorParameters.writeDescriptorProcs = descriptorParameters.writeDescriptorProcs;
    selectionParams = PISelectionParams{};
    selectionParams.sSPBasic = &gHostBasicSuite;
    selectionParams.plugInRef = reinterpret_cast<SPPluginRef>(const_cast<PSEntryPoint*>(entry));
    selectionParams.descriptorParameters = &selectionDescriptorParameters;
    selectionParams.documentInfo = &documentInfo;
    selectionParams.newChannel = &newSelectionDescription;
    selectionParams.channelPortProcs = const_cast<ChannelPortProcs*>(&sChannelPortProcs);
    selectionParams.handleProcs = &handleProcs;

    PIDescriptorHandle given = HandOverDescriptor(selectionDescriptorParameters, descriptor, playMode);
    // The module keeps nothing between calls here: its data word lives for this call.
    intptr_t data = 0;
    int16_t answer = 0;
    entry->CallSelectionPlugin(selectionSelectorExecute, &selectionParams, &data, &answer);
    TakeBackDescriptor(selectionDescriptorParameters, given, result);

    if (answer == 0 && newSelectionWritten_) {
        const uint8_t* plane = newSelectionImage.LockBuffer();
        selection_.assign(plane, plane + (plane ? newSelectionImage.GetBufferSize() : 0));
        newSelectionImage.UnlockBuffer();
    }
    newSelectionImage.DisposeBuffer();
    EndProgress();
    return answer;
}
