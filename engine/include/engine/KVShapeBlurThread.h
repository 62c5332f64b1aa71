#pragma once
// The lens blur's worker threads: one per processor the process may run on, each with its own
// queue of 256 x 256 segments of one level tile at a time. The main thread queues segments
// (shortest queue first, never twice), the workers compute them with ShapeBlur, at half
// resolution where the layer allows, and mark them computed.
//
// The main thread calls every class-wide operation, AddSegment and ClearSegments. A worker takes
// its first record, the current tile and a busy mark in one critical section of its queue
// mutex, so that ClearSegments, which pauses the worker and waits until it is not busy, knows
// that no segment of a cleared queue is still being computed. Idle and paused workers wait on a
// condition variable. No code holds a queue mutex and sMutex together.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/KVShapeBlurMutex.h"

class KVShapeBlurImageTile;
class KVShapeBlurTexLayer;

class KVShapeBlurThread {
public:
    // Worker states, as the main thread sees them.
    enum State : int32_t { kCreated = 0, kIdle = 1, kWorking = 2, kChecking = 3, kEnded = 4 };

    struct SegmentRec {
        int row = 0;
        int col = 0;
        friend bool operator==(const SegmentRec&, const SegmentRec&) = default;
    };

    using Mutex = KVShapeBlurMutex;
    // The lens-blur lock (see KVShapeBlurMutex).
    static Mutex sMutex;

    // Ends any workers still running, then starts LumakParallel::ThreadCount() workers for the
    // layer; a worker that cannot be started is left out.
    static void InitThreads(KVShapeBlurTexLayer* layer);
    // Ends every worker (a running segment stops at its next check) and joins them all.
    static void TerminateThreads();
    // Whether the running workers compute for `layer`.
    static bool ThreadsServe(const KVShapeBlurTexLayer* layer);
    // The only way segments are queued. A tile other than the current one first empties every
    // queue (waiting for segments in progress); a null tile only does that. A segment already
    // queued anywhere, or given up, is not queued again; else it goes to the shortest queue, ties
    // to the first worker.
    static void AddSegment(KVShapeBlurImageTile* tile, int row, int col);
    static int CountTotalSegments();
    // Blocks until no worker has anything queued or in progress (tests and benchmarks; workers
    // held by the test hook must have been released).
    static void WaitUntilIdle();
    static int WorkerCount();
    static KVShapeBlurThread* Worker(int index);
    static KVShapeBlurImageTile* CurrentTile() { return sImageTile.load(); }

    // Test hooks: workers started from now on hold off taking segments until released.
    static void SetStartHeld(bool held) { sStartHeld.store(held); }
    static void ReleaseHeldWorkers();
    // Whether the worker has been paused or told to end (its running segment stops at its next
    // check), so that a test holding the lens-blur lock knows when to let it go on.
    bool IsPaused() const { return Paused(); }

    // A worker object without a thread, whose ProcessSegment is the synchronous oracle of tests.
    static std::unique_ptr<KVShapeBlurThread> MakeUnstarted(KVShapeBlurTexLayer* layer);

    // Starts the thread; throws 1002 when it cannot be started.
    explicit KVShapeBlurThread(KVShapeBlurTexLayer* layer);
    virtual ~KVShapeBlurThread();
    KVShapeBlurThread(const KVShapeBlurThread&) = delete;
    KVShapeBlurThread& operator=(const KVShapeBlurThread&) = delete;

    void AddSegment(int row, int col);
    bool HasSegment(int row, int col);
    int CountSegments();
    // Pauses the worker, waits until it is not computing, empties its queue and resumes it.
    void ClearSegments();

    // Computes one segment of the current tile: 0 when it can leave the queue (computed, already
    // computed, or outside the grid); 1007 when paused; 1002 without memory or kernel table; or
    // ShapeBlur's failure.
    int ProcessSegment(int row, int col);
    int ProcessSegment(KVShapeBlurImageTile* tile, int row, int col);

    State GetState() const { return State(m_state.load()); }

private:
    struct NoThread {};
    KVShapeBlurThread(KVShapeBlurTexLayer* layer, NoThread);

    void ThreadProc();
    // Waits for a segment to take; false when ending.
    bool TakeSegment(std::unique_lock<std::mutex>& lock, SegmentRec& segment,
                     KVShapeBlurImageTile*& tile);
    void FinishSegment(const SegmentRec& segment, KVShapeBlurImageTile* tile, int result);
    void SetPaused(bool paused);
    bool Paused() const;
    void Pause();
    // With the worker paused: waits until it is not busy, empties the queue and resumes it.
    void WaitAndClear();
    void End();
    void Join();
    void CleanUp();

    std::atomic<int32_t> m_state{kCreated};
    KVShapeBlurTexLayer* m_layer = nullptr;
    std::deque<SegmentRec> m_queue;
    std::vector<uint8_t> m_maskBuffer;
    // Read by ShapeBlur as its abort flag, so a plain bool accessed atomically.
    bool m_paused = false;
    bool m_held = false;
    bool m_busy = false;
    std::atomic<bool> m_ending{false};
    std::vector<uint8_t> m_workBuffer;
    std::vector<uint8_t> m_halfBuffer;
    std::mutex m_queueMutex;
    std::condition_variable m_changed;
    std::thread m_thread;

    static std::vector<std::unique_ptr<KVShapeBlurThread>> sThreadList;
    static std::atomic<KVShapeBlurImageTile*> sImageTile;
    static std::atomic<KVShapeBlurTexLayer*> sLayer;
    static std::atomic<bool> sStartHeld;
};
