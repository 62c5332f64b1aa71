#pragma once
/* How a host hands a plug-in its scripting parameters and takes recorded ones back. */

#include "pluginapi/PIActions.h"
#include "pluginapi/PITypes.h"

PI_EXTERN_C_BEGIN

/* The system reads and writes recorded parameters through the descriptor suite; these older
 * tables only tell a plug-in that the host reads (or records) parameters at all. */
typedef struct PIReadDescriptorRecord* PIReadDescriptor;
typedef struct PIWriteDescriptorRecord* PIWriteDescriptor;

typedef PIReadDescriptor (*OpenReadDescriptorProc)(PIDescriptorHandle descriptor, const DescriptorKeyID* keys);
typedef OSErr (*CloseReadDescriptorProc)(PIReadDescriptor token);
typedef PIWriteDescriptor (*OpenWriteDescriptorProc)(void);
typedef OSErr (*CloseWriteDescriptorProc)(PIWriteDescriptor token, PIDescriptorHandle* descriptor);

typedef struct ReadDescriptorProcs {
    int16_t readDescriptorProcsVersion;
    int16_t numReadDescriptorProcs;
    OpenReadDescriptorProc openReadDescriptorProc;
    CloseReadDescriptorProc closeReadDescriptorProc;
} ReadDescriptorProcs;

typedef struct WriteDescriptorProcs {
    int16_t writeDescriptorProcsVersion;
    int16_t numWriteDescriptorProcs;
    OpenWriteDescriptorProc openWriteDescriptorProc;
    CloseWriteDescriptorProc closeWriteDescriptorProc;
} WriteDescriptorProcs;

typedef struct PIDescriptorParameters {
    int16_t descriptorParametersVersion;
    int32_t playInfo;                  /* plugInDialogDisplay, plugInDialogSilent */
    int32_t recordInfo;                /* plugInDialogOptional */
    PIDescriptorHandle descriptor;     /* the parameters, or null; the plug-in may replace it */
    ReadDescriptorProcs* readDescriptorProcs;
    WriteDescriptorProcs* writeDescriptorProcs;
} PIDescriptorParameters;

PI_EXTERN_C_END

#if PI_LP64
PI_ASSERT_OFFSET(ReadDescriptorProcs, openReadDescriptorProc, 8);
PI_ASSERT_SLOT(ReadDescriptorProcs, openReadDescriptorProc, closeReadDescriptorProc, 1);
PI_ASSERT_SIZE(ReadDescriptorProcs, 24);
PI_ASSERT_OFFSET(WriteDescriptorProcs, openWriteDescriptorProc, 8);
PI_ASSERT_SLOT(WriteDescriptorProcs, openWriteDescriptorProc, closeWriteDescriptorProc, 1);
PI_ASSERT_SIZE(WriteDescriptorProcs, 24);
PI_ASSERT_OFFSET(PIDescriptorParameters, descriptorParametersVersion, 0);
PI_ASSERT_OFFSET(PIDescriptorParameters, playInfo, 4);
PI_ASSERT_OFFSET(PIDescriptorParameters, recordInfo, 8);
PI_ASSERT_OFFSET(PIDescriptorParameters, descriptor, 16);
PI_ASSERT_OFFSET(PIDescriptorParameters, readDescriptorProcs, 24);
PI_ASSERT_OFFSET(PIDescriptorParameters, writeDescriptorProcs, 32);
PI_ASSERT_SIZE(PIDescriptorParameters, 40);
#endif
