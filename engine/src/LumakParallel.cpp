#include "engine/LumakParallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace LumakParallel {
namespace {

std::atomic<int> sThreadLimit{0};

// The processors this process may run on, which a container or taskset can make fewer than the
// machine's.
int AvailableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

int ThreadCount()
{
    const int limit = sThreadLimit.load();
    if (limit > 0)
        return limit;
    return AvailableProcessors();
}

void SetThreadLimit(int threads)
{
    sThreadLimit.store(std::max(0, threads));
}

void For(int count, const std::function<void(int)>& job)
{
    if (count <= 0)
        return;
    // Jobs are taken from a shared counter, so a thread that could not start leaves no job behind.
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::thread> helpers;
    const int helperCount = std::min(count, ThreadCount()) - 1;
    try {
        helpers.reserve(static_cast<size_t>(std::max(helperCount, 0)));
        for (int t = 0; t < helperCount; ++t)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace LumakParallel
