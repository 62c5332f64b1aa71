/*
 * Spreads the segments of one image tile over a pool of worker threads, each with its own queue,
 * mutex and condition variable. AddSegment gives a segment to the worker with the shortest queue;
 * that worker's ThreadProc takes it, computes it unlocked and then reports the result, which
 * decides whether the record leaves the queue. All workers share the current tile, and it is
 * swapped after they have been paused and their queues emptied. InitThreads has to come first, as
 * without workers nothing is queued. The class-wide functions walk the worker list without a lock,
 * so they belong on one thread.
 */
#include "engine/KVShapeBlurThread.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "engine/KVShapeBlurImageTile.h"
#include "engine/LumakParallel.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

// Workers hold this shared while they read the model or fill the mask; a change to the model needs
// it exclusively.
KVShapeBlurMutex KVShapeBlurThread::sMutex;
std::vector<std::unique_ptr<KVShapeBlurThread>> KVShapeBlurThread::sThreadList;
std::atomic<KVShapeBlurImageTile*> KVShapeBlurThread::sImageTile{nullptr};
std::atomic<KVShapeBlurTexLayer*> KVShapeBlurThread::sLayer{nullptr};
// Copied into each new worker as it is made; workers that start held take no segment until
// ReleaseHeldWorkers.
std::atomic<bool> KVShapeBlurThread::sStartHeld{false};

namespace {

// Above any queue's length, so that the first worker is always a candidate.
constexpr int kQueueBound = 100000;

} // namespace

// --- Class-wide --------------------------------------------------------------------------------

void KVShapeBlurThread::InitThreads(KVShapeBlurTexLayer* layer)
{
    TerminateThreads();
    const int count = LumakParallel::ThreadCount();
    for (int i = 0; i < count; ++i) {
        // A worker that cannot be made is logged and left out, and the pool runs with those that
        // could.
        try {
            sThreadList.push_back(std::make_unique<KVShapeBlurThread>(layer));
        } catch (int error) {
            LUMAK_LOG_ERROR(error);
        } catch (const std::bad_alloc&) {
            LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        }
    }
    sLayer.store(layer);
}

void KVShapeBlurThread::TerminateThreads()
{
    // All are told to end before the first join, so they wind down together. The tile and layer
    // are reset after the joins, when no worker can read them any more.
    for (const auto& worker : sThreadList)
        worker->End();
    for (const auto& worker : sThreadList)
        worker->Join();
    sThreadList.clear();
    sImageTile.store(nullptr);
    sLayer.store(nullptr);
}

bool KVShapeBlurThread::ThreadsServe(const KVShapeBlurTexLayer* layer)
{
    return layer && sLayer.load() == layer;
}

void KVShapeBlurThread::AddSegment(KVShapeBlurImageTile* tile, int row, int col)
{
    // A null tile also comes through here, so passing one stops the workers and empties their
    // queues without adding anything.
    if (tile != sImageTile.load()) {
        // Every worker stops first, so that they all wind down at once.
        for (const auto& worker : sThreadList)
            worker->Pause();
        for (const auto& worker : sThreadList)
            worker->WaitAndClear();
        sImageTile.store(tile);
    }
    if (!tile || tile->IsFailed(row, col))
        return;
    KVShapeBlurThread* chosen = nullptr;
    int fewest = kQueueBound;
    for (const auto& worker : sThreadList) {
        // A segment stays in its queue while it is being computed, so this catches running
        // duplicates as well as waiting ones.
        if (worker->HasSegment(row, col))
            return;
        const int count = worker->CountSegments();
        // Ties go to the earlier worker: with queue lengths 2, 1 and 1 the second is chosen.
        if (count < fewest) {
            fewest = count;
            chosen = worker.get();
        }
    }
    if (chosen)
        chosen->AddSegment(row, col);
}

int KVShapeBlurThread::CountTotalSegments()
{
    int total = 0;
    for (const auto& worker : sThreadList)
        total += worker->CountSegments();
    return total;
}

void KVShapeBlurThread::WaitUntilIdle()
{
    for (const auto& worker : sThreadList) {
        std::unique_lock lock(worker->m_queueMutex);
        // A held worker with a filled queue keeps this waiting until it is released or ended.
        worker->m_changed.wait(lock, [&] { return (worker->m_queue.empty() && !worker->m_busy) || worker->m_ending.load(); });
    }
}

int KVShapeBlurThread::WorkerCount()
{
    return int(sThreadList.size());
}

KVShapeBlurThread* KVShapeBlurThread::Worker(int index)
{
    return index >= 0 && index < WorkerCount() ? sThreadList[std::size_t(index)].get() : nullptr;
}

void KVShapeBlurThread::ReleaseHeldWorkers()
{
    for (const auto& worker : sThreadList) {
        {
            // The flag changes under the queue mutex; otherwise the worker could test it, miss the
            // notification and sleep on.
            std::lock_guard lock(worker->m_queueMutex);
            worker->m_held = false;
        }
        worker->m_changed.notify_all();
    }
}

std::unique_ptr<KVShapeBlurThread> KVShapeBlurThread::MakeUnstarted(KVShapeBlurTexLayer* layer)
{
    return std::unique_ptr<KVShapeBlurThread>(new KVShapeBlurThread(layer, NoThread{}));
}

// --- One worker --------------------------------------------------------------------------------

KVShapeBlurThread::KVShapeBlurThread(KVShapeBlurTexLayer* layer, NoThread) : m_layer(layer) {}

KVShapeBlurThread::KVShapeBlurThread(KVShapeBlurTexLayer* layer) : m_layer(layer)
{
    // Set before the thread starts, as ThreadProc reads it at once.
    m_held = sStartHeld.load();
    try {
        m_thread = std::thread(&KVShapeBlurThread::ThreadProc, this);
    } catch (const std::system_error&) {
        CleanUp();
        throw kLumakErrOutOfMemory;
    }
}

KVShapeBlurThread::~KVShapeBlurThread()
{
    // The thread must be gone before its buffers are freed.
    End();
    Join();
    CleanUp();
}

void KVShapeBlurThread::End()
{
    {
        std::lock_guard lock(m_queueMutex);
        m_ending.store(true);
        // Pausing makes a running ProcessSegment abort at its next check instead of finishing the
        // segment.
        SetPaused(true);
    }
    m_changed.notify_all();
}

void KVShapeBlurThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void KVShapeBlurThread::CleanUp()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_workBuffer);
    std::vector<uint8_t>().swap(m_maskBuffer);
    std::vector<uint8_t>().swap(m_halfBuffer);
}

void KVShapeBlurThread::SetPaused(bool paused)
{
    // The flag is a plain bool reached through atomic built-ins because its address is handed to
    // the mask and blur routines, which can poll it while they work.
    __atomic_store_n(&m_paused, paused, __ATOMIC_RELEASE);
}

bool KVShapeBlurThread::Paused() const
{
    return __atomic_load_n(&m_paused, __ATOMIC_ACQUIRE);
}

void KVShapeBlurThread::AddSegment(int row, int col)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(SegmentRec{row, col});
    }
    m_changed.notify_all();
}

bool KVShapeBlurThread::HasSegment(int row, int col)
{
    std::lock_guard lock(m_queueMutex);
    return std::find(m_queue.begin(), m_queue.end(), SegmentRec{row, col}) != m_queue.end();
}

int KVShapeBlurThread::CountSegments()
{
    std::lock_guard lock(m_queueMutex);
    return int(m_queue.size());
}

void KVShapeBlurThread::ClearSegments()
{
    Pause();
    WaitAndClear();
}

void KVShapeBlurThread::Pause()
{
    std::lock_guard lock(m_queueMutex);
    SetPaused(true);
}

void KVShapeBlurThread::WaitAndClear()
{
    {
        std::unique_lock lock(m_queueMutex);
        // The wait gives up the mutex, which FinishSegment needs to clear m_busy.
        m_changed.wait(lock, [&] { return !m_busy; });
        m_queue.clear();
        // The pause is lifted again, except for a worker that is ending, which must stay paused.
        SetPaused(m_ending.load());
    }
    m_changed.notify_all();
}

void KVShapeBlurThread::ThreadProc()
{
    std::unique_lock lock(m_queueMutex);
    SegmentRec segment;
    KVShapeBlurImageTile* tile = nullptr;
    while (TakeSegment(lock, segment, tile)) {
        // Unlocked during the computation, so that segments can be queued and the worker paused
        // meanwhile.
        lock.unlock();
        int result;
        try {
            result = ProcessSegment(tile, segment.row, segment.col);
        } catch (...) { // memory for a table's bookkeeping or a mask band's jobs
            result = kLumakErrOutOfMemory;
        }
        lock.lock();
        FinishSegment(segment, tile, result);
    }
    m_state.store(kEnded);
}

bool KVShapeBlurThread::TakeSegment(std::unique_lock<std::mutex>& lock, SegmentRec& segment,
                                    KVShapeBlurImageTile*& tile)
{
    m_state.store(kChecking);
    // Ending is tested first, so even a paused or held worker leaves the loop.
    while (!m_ending.load() && (Paused() || m_held || m_queue.empty())) {
        m_state.store(kIdle);
        m_changed.wait(lock);
        m_state.store(kChecking);
    }
    if (m_ending.load())
        return false;
    // The record, its tile and the busy mark together: ClearSegments cannot fall in between.
    segment = m_queue.front();
    tile = sImageTile.load();
    m_busy = true;
    m_state.store(kWorking);
    return true;
}

void KVShapeBlurThread::FinishSegment(const SegmentRec& segment, KVShapeBlurImageTile* tile,
                                      int result)
{
    m_busy = false;
    m_state.store(kChecking);
    bool done = result == kLumakNoErr;
    // An aborted segment does not count as a failure. It stays queued and is tried again unless
    // WaitAndClear empties the queue; other failures are retried until CountFailure says to give
    // up.
    if (!done && result != kLumakErrAborted && tile && tile->CountFailure(segment.row, segment.col)) {
        LumakErrors::LogEntry("KVShapeBlurThread> segment (%d, %d) of level %d given up after %d failures (%d)\n",
                              segment.row, segment.col, tile->Level(),
                              tile->Failures(segment.row, segment.col), result);
        done = true;
    }
    if (done)
        std::erase(m_queue, segment);
    m_changed.notify_all();
}
