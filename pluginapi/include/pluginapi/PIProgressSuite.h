/*
 * Declares a table of ten host procedures for running work under a progress report. A plug-in
 * passes a callback and a data pointer to one of the Do entries, and gets an int32_t back. The
 * other entries change the text, report progress or test for an abort; they take no task or handle
 * that would say which report is meant.
 */
#pragma once
/* Progress reporting and task running of the host. */

#include "pluginapi/PITypes.h"

#define kPSProgressSuite "Photoshop Progress Suite for Plug-ins"

PI_EXTERN_C_BEGIN

enum { kPSProgressSuiteVersion1 = 1 };

/* A task the host runs under its progress report; its result is the procedure's answer. */
typedef int32_t (*PIProgressTaskProc)(void* data);

/* Texts are NUL-terminated UTF-8. */
typedef int32_t (*PIProgressDoProgressProc)(const char* message, PIProgressTaskProc task, void* data);
/* The data pointer is the task's only argument, so whatever the task needs must be reachable
   through it. */
typedef int32_t (*PIProgressDoTaskProc)(double taskLength, PIProgressTaskProc task, void* data);
typedef int32_t (*PIProgressDoSegmentTaskProc)(double segmentLength, double done, double total,
                                               PIProgressTaskProc task, void* data);
typedef void (*PIProgressChangeTextProc)(const char* message);
typedef int32_t (*PIProgressDoPreviewTaskProc)(const char* selector, PIProgressTaskProc task, void* data);
typedef int32_t (*PIProgressDoWatchTaskProc)(PIProgressTaskProc task, void* data);
typedef void (*PIProgressContinueWatchCursorProc)(void);
typedef PIBoolean (*PIProgressTestAbortProc)(void);
typedef void (*PIProgressUpdateProc)(double done, double total);

/* Member order is the binary interface: plug-ins call by position, so reordering breaks those
   already built. */
typedef struct PSProgressSuite1 {
    PIProgressDoProgressProc DoProgress;
    PIProgressDoTaskProc DoTask;
    PIProgressDoSegmentTaskProc DoSegmentTask;
    PIProgressChangeTextProc ChangeProgressText;
    PIProgressDoPreviewTaskProc DoPreviewTask;
    PIProgressDoWatchTaskProc DoWatchTask;
    /* Shares its type with DoWatchTask, so the compiler accepts either function in either slot. */
    PIProgressDoWatchTaskProc DoSuspendedWatchTask;
    PIProgressContinueWatchCursorProc ContinueWatchCursor;
    PIProgressTestAbortProc TestAbort;
    PIProgressUpdateProc UpdateProgress;
} PSProgressSuite1;

PI_EXTERN_C_END

PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, DoTask, 1);
PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, DoSegmentTask, 2);
PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, ChangeProgressText, 3);
PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, DoPreviewTask, 4);
PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, DoWatchTask, 5);
PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, DoSuspendedWatchTask, 6);
PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, ContinueWatchCursor, 7);
PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, TestAbort, 8);
PI_ASSERT_SLOT(PSProgressSuite1, DoProgress, UpdateProgress, 9);
/* Counted in pointers, not bytes, so it needs no PI_LP64 guard: 80 bytes with 8-byte pointers, 40
   with 4-byte ones. */
PI_ASSERT_SIZE(PSProgressSuite1, 10 * sizeof(void (*)(void)));
