/*
 * Declares the function table through which a plug-in calls the host's event, drawing, progress
 * and cursor services. A plug-in asks the basic suite for the name and version below, gets the
 * table as an untyped pointer and reads it as PSUIHooksSuite1.
 */
#pragma once
/* User-interface services of the host. */

#include "pluginapi/ASZStringSuite.h"
#include "pluginapi/PIPixelMap.h"
#include "pluginapi/PITypes.h"
#include "pluginapi/SPBasic.h"

#define kPSUIHooksSuite "Photoshop UIHooks Suite for Plug-ins"

PI_EXTERN_C_BEGIN

enum { kPSUIHooksSuiteVersion1 = 1 };

typedef void (*PIUIProcessEventProc)(void* event);
/* The destination is given row first, then column; both are int32_t, so swapped arguments still
   compile. */
typedef SPErr (*PIUIDisplayPixelsProc)(const PSPixelMap* source, const VRect* sourceRect, int32_t destinationRow,
                                       int32_t destinationColumn, void* platformContext);
typedef SPErr (*PIUIProgressProc)(int32_t done, int32_t total);
/* Answers a flag and not an SPErr, so 0 means false here rather than success. */
typedef PIBoolean (*PIUITestAbortProc)(void);
/* The host's main window, or null. */
typedef void* (*PIUIMainAppWindowProc)(void);
typedef SPErr (*PIUIHostSetCursorProc)(int32_t cursorID);
typedef uint32_t (*PIUIHostTickCountProc)(void);
/* A new string with the plug-in's name, which the caller releases through the string suite. */
typedef SPErr (*PIUIGetPluginNameProc)(SPPluginRef plugin, ASZString* name);

/* Compiled callers find a procedure by its position, so reordering members breaks modules already
   built. */
typedef struct PSUIHooksSuite1 {
    PIUIProcessEventProc ProcessEvent;
    PIUIDisplayPixelsProc DisplayPixels;
    PIUIProgressProc Progress;
    PIUITestAbortProc TestAbort;
    PIUIMainAppWindowProc MainAppWindow;
    PIUIHostSetCursorProc HostSetCursor;
    PIUIHostTickCountProc HostTickCount;
    PIUIGetPluginNameProc GetPluginName;
} PSUIHooksSuite1;

PI_EXTERN_C_END

PI_ASSERT_SLOT(PSUIHooksSuite1, ProcessEvent, DisplayPixels, 1);
PI_ASSERT_SLOT(PSUIHooksSuite1, ProcessEvent, Progress, 2);
PI_ASSERT_SLOT(PSUIHooksSuite1, ProcessEvent, TestAbort, 3);
PI_ASSERT_SLOT(PSUIHooksSuite1, ProcessEvent, MainAppWindow, 4);
PI_ASSERT_SLOT(PSUIHooksSuite1, ProcessEvent, HostSetCursor, 5);
PI_ASSERT_SLOT(PSUIHooksSuite1, ProcessEvent, HostTickCount, 6);
PI_ASSERT_SLOT(PSUIHooksSuite1, ProcessEvent, GetPluginName, 7);
/* Catches a ninth procedure appended at the end, which the slot checks would miss; eight pointers
   take 64 bytes under LP64. */
PI_ASSERT_SIZE(PSUIHooksSuite1, 8 * sizeof(void (*)(void)));
