#pragma once
// Runs independent jobs of the CPU image functions on several threads at once.

#include <functional>

namespace LumakParallel {

// Threads the image functions use: the limit set by SetThreadLimit, else one per processor the
// process may run on (its affinity mask; at least 1).
int ThreadCount();
// 0 restores one thread per processor; benchmarks and tests pin a count with it.
void SetThreadLimit(int threads);

// Calls job(i) for every i in 0..count-1, spread over at most ThreadCount() threads, the calling
// thread included, and returns when all have finished. Jobs must not throw. When a thread
// cannot be started, the threads already running take its share.
void For(int count, const std::function<void(int)>& job);

} // namespace LumakParallel
