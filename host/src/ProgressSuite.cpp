/*
 * Runs a plug-in's tasks without displaying progress: titles, fractions and texts are dropped, and
 * the task-running slots hand the task to RunTask, whose result goes back to the caller. No abort
 * is ever reported.
 */
#include "host/ProgressSuite.h"

#include "pluginapi/PIBarrier.h"
#include "pluginapi/PIResultCodes.h"

namespace {

// A task that escapes with an exception has failed; its caller gets the generic failure.
constexpr int32_t kTaskFailed = -1;

int32_t RunTask(PIProgressTaskProc task, void* data)
{
    if (!task)
        return kSPBadParameterError;
    // The task's own result passes through unchanged, so a returned -1 looks the same to the
    // caller as an exception.
    return PIGuard([&] { return task(data); }, kTaskFailed);
}

int32_t DoProgress(const char*, PIProgressTaskProc task, void* data) { return RunTask(task, data); }
int32_t DoTask(double, PIProgressTaskProc task, void* data) { return RunTask(task, data); }
int32_t DoSegmentTask(double, double, double, PIProgressTaskProc task, void* data) { return RunTask(task, data); }
int32_t DoWatchTask(PIProgressTaskProc task, void* data) { return RunTask(task, data); }
void ChangeProgressText(const char*) {}
// The task is not run, so the answer must be an error rather than 0.
int32_t DoPreviewTask(const char*, PIProgressTaskProc, void*) { return kSPUnimplementedError; }
void ContinueWatchCursor() {}
PIBoolean TestAbort() { return false; }
void UpdateProgress(double, double) {}

} // namespace

const PSProgressSuite1 gPSProgressSuite = {
    DoProgress,
    DoTask,
    DoSegmentTask,
    ChangeProgressText,
    DoPreviewTask,
    DoWatchTask,
    DoWatchTask, // DoSuspendedWatchTask
    ContinueWatchCursor,
    TestAbort,
    UpdateProgress,
};
