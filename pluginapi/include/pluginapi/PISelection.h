#pragma once
/* The selection plug-in interface: a selection module makes the host's new selection by writing
 * the selection's channel through a channel port. */

#include "pluginapi/PIChannelPorts.h"
#include "pluginapi/PIDescriptorParameters.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PITypes.h"
#include "pluginapi/SPBasic.h"

PI_EXTERN_C_BEGIN

enum {
    selectionSelectorAbout = 0,
    selectionSelectorExecute = 1
};

typedef struct PISelectionParams {
    const SPBasicSuite* sSPBasic;
    SPPluginRef plugInRef;
    PIDescriptorParameters* descriptorParameters;
    ReadImageDocumentDesc* documentInfo;
    ReadChannelDesc* newChannel;           /* the channel of the new selection, to be written */
    ChannelPortProcs* channelPortProcs;
    HandleProcs* handleProcs;
} PISelectionParams;

/* The selection entry; `result` receives 0 or an error code. */
typedef void (*SelectionPluginMainProc)(int16_t selector, PISelectionParams* params, intptr_t* data,
                                        int16_t* result);

PI_EXTERN_C_END

#if PI_LP64
PI_ASSERT_OFFSET(PISelectionParams, sSPBasic, 0);
PI_ASSERT_OFFSET(PISelectionParams, plugInRef, 8);
PI_ASSERT_OFFSET(PISelectionParams, descriptorParameters, 16);
PI_ASSERT_OFFSET(PISelectionParams, documentInfo, 24);
PI_ASSERT_OFFSET(PISelectionParams, newChannel, 32);
PI_ASSERT_OFFSET(PISelectionParams, channelPortProcs, 40);
PI_ASSERT_OFFSET(PISelectionParams, handleProcs, 48);
PI_ASSERT_SIZE(PISelectionParams, 56);
#endif
