#pragma once
/* Buffer memory that the host manages for a plug-in, as an SP suite. */

#include "pluginapi/PITypes.h"

#define kPSBufferSuite "Photoshop Buffer Suite for Plug-ins"

PI_EXTERN_C_BEGIN

enum { kPSBufferSuiteVersion1 = 1 };

/* A buffer of at least minimumSize bytes, or null; *requestedSize, when given, asks for more and
 * receives the size obtained. Sizes are 32-bit: larger requests cannot be served here. */
typedef Ptr (*PSBufferNewProc)(uint32_t* requestedSize, uint32_t minimumSize);
/* Frees *buffer and sets it to null. */
typedef void (*PSBufferDisposeProc)(Ptr* buffer);
typedef uint32_t (*PSBufferGetSizeProc)(Ptr buffer);
typedef uint32_t (*PSBufferGetSpaceProc)(void);

typedef struct PSBufferSuite1 {
    PSBufferNewProc New;
    PSBufferDisposeProc Dispose;
    PSBufferGetSizeProc GetSize;
    PSBufferGetSpaceProc GetSpace;
} PSBufferSuite1;

PI_EXTERN_C_END

PI_ASSERT_SLOT(PSBufferSuite1, New, Dispose, 1);
PI_ASSERT_SLOT(PSBufferSuite1, New, GetSize, 2);
PI_ASSERT_SLOT(PSBufferSuite1, New, GetSpace, 3);
PI_ASSERT_SIZE(PSBufferSuite1, 4 * sizeof(void (*)(void)));
