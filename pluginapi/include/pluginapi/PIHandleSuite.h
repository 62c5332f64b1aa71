#pragma once
/* The process's handles as an SP suite (the filter record carries the same services as its
 * handle procedures). */

#include "pluginapi/PITypes.h"

#define kPSHandleSuite "Photoshop Handle Suite for Plug-ins"

PI_EXTERN_C_BEGIN

enum { kPSHandleSuiteVersion2 = 2 };

typedef Handle (*PSHandleNewProc)(int32_t size);
typedef void (*PSHandleDisposeProc)(Handle handle);
/* Locks (lock true) or unlocks the handle; *address receives the data's address while locked,
 * *oldLock, when given, whether the handle was locked before. */
typedef void (*PSHandleSetLockProc)(Handle handle, PIBoolean lock, Ptr* address, PIBoolean* oldLock);
typedef int32_t (*PSHandleGetSizeProc)(Handle handle);
typedef OSErr (*PSHandleSetSizeProc)(Handle handle, int32_t newSize);
typedef void (*PSHandleRecoverSpaceProc)(int32_t size);

typedef struct PSHandleSuite2 {
    PSHandleNewProc New;
    PSHandleDisposeProc Dispose;
    PSHandleSetLockProc SetLock;
    PSHandleGetSizeProc GetSize;
    PSHandleSetSizeProc SetSize;
    PSHandleRecoverSpaceProc RecoverSpace;
} PSHandleSuite2;

PI_EXTERN_C_END

PI_ASSERT_SLOT(PSHandleSuite2, New, Dispose, 1);
PI_ASSERT_SLOT(PSHandleSuite2, New, SetLock, 2);
PI_ASSERT_SLOT(PSHandleSuite2, New, GetSize, 3);
PI_ASSERT_SLOT(PSHandleSuite2, New, SetSize, 4);
PI_ASSERT_SLOT(PSHandleSuite2, New, RecoverSpace, 5);
PI_ASSERT_SIZE(PSHandleSuite2, 6 * sizeof(void (*)(void)));
