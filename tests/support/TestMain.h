#pragma once
// What the shared test main reports besides GoogleTest's own result.

namespace kvtest {

// The status a test program ends with when its tests were skipped for want of a display; ctest
// counts it as skipped (SKIP_RETURN_CODE, set by kv_add_test).
inline constexpr int kSkippedStatus = 77;

// Called when the program's tests are skipped because no display answers.
void NoteSkippedWithoutDisplay();

} // namespace kvtest
