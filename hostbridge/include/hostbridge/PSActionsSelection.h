#pragma once
// Host-scripting members on the selection and channels of the target document and on the masks
// of the target layer. Results as every member of the library (PSActionsShared.h).

#include <cstdint>
#include <string>

#include "pluginapi/PIActions.h"

int32_t SelectAll();
int32_t SelectNone();
// Pastes without anti-aliasing.
int32_t PasteImage();
// A new channel named `name`, or left for the host to name when `name` is null.
int32_t NewChannel(const char* name);
int32_t DeleteChannel(int index);
// "RGB" (exactly) is the composite RGB channel; any other text names a channel.
int32_t SelectChannel(const char* name);
int32_t SelectChannel(int index);
// The composite channel of the document's mode, or the channel at index 0 when the mode has none.
int32_t SelectImageChannels();
int32_t DeleteLayerMask();
int32_t DeleteVectorMask();
int32_t SelectLayerMask();
int32_t AddLayerMask(bool revealAll);
int32_t CopyLayerMaskFrom(int layerID);
int32_t CopyLayerMaskBelow();
int32_t CopyVectorMaskBelow();
int32_t CreateClippingMask();

// The target channel's name, at most 255 characters, assigned on success only.
int32_t GetTargetChannel(std::string& name);
// `count` is set to 0 first.
int32_t GetChannelCount(int& count);
// Both flags are set to 0 first. An answer without the mask key is a layer without a mask (result
// 0); only a failed get is an error.
int32_t GetLayerMaskStatus(unsigned char& hasMask, unsigned char& enabled);

// ---- Reference elements used by the other families. ----

// The selection: class 'Chnl', property 'fsel'.
void PSPutSelection(PIActionReference reference);
// A channel by name: class 'Chnl', the name.
void PSPutChannelByName(PIActionReference reference, const char* name);
