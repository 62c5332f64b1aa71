// The lens-blur workers against the synchronous loop over ProcessSegment, while they are
// paused, cleared, ended and restarted under changing parameters.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "LensBlurLayerFixtures.h"
#include "shared/LumakResultCodes.h"
#include "support/WaitUntil.h"

namespace {

using kvtest::LensBlurRig;

TEST(KVShapeBlurThread, AnyNumberOfWorkersEqualsTheSynchronousLoop)
{
    for (int bytes : {1, 2}) {
        for (int workers : {1, 2, 8}) {
            LensBlurRig rig(400, 270, bytes, workers);
            rig.model.HiliteEnabled = true;
            rig.model.HiliteBoost = 50;
            rig.AttachMask(GL_TEXTURE4, 127);
            LumakTexLayer::GetTextureMipMap(GL_TEXTURE4)->GetImageAtLevel(0)->bits(260)[300] = 0;
            ASSERT_EQ(KVShapeBlurThread::WorkerCount(), workers);
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(8 * bytes) + " bits");
            rig.ComputeLevel(0);
            kvtest::ExpectLevelAsTheSynchronousLoop(*rig.layer, *rig.Level(0));
        }
    }
}

// Pauses, clears, ends and restarts the workers while they compute, changing what they read;
// the level they compute in the end equals a fresh synchronous computation.
TEST(KVShapeBlurThread, StressedWorkersEndWithTheRightLevel)
{
    LensBlurRig rig(520, 300, 1, 8);
    rig.AttachMask(GL_TEXTURE4, 127);
    LumakImageTile* brush = LumakTexLayer::GetTextureMipMap(GL_TEXTURE4)->GetImageAtLevel(0);
    std::mt19937 random(15);
    for (int step = 0; step < 25; ++step) {
        const int level = int(random() % 2);
        rig.layer->RenderMipTile(level);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        switch (random() % 7) {
        case 0: {
            KVFocusMaskParams params = kvtest::OneRoundBug(0.2f + 0.05f * float(random() % 8));
            rig.layer->SetMaskParameters(params);
            rig.layer->Invalidate(-1, -1, -1);
            break;
        }
        case 1:
            rig.layer->Invalidate(int(random() % 2), int(random() % 3), level);
            break;
        case 2:
            // The model changes under the lock the workers read it with.
            KVShapeBlurThread::sMutex.Lock();
            rig.model.BlurAmount2 = 0.05f + 0.05f * float(random() % 3);
            KVShapeBlurThread::sMutex.Unlock();
            rig.layer->Invalidate(-1, -1, -1);
            rig.layer->InvalidateBlurTable();
            break;
        case 3: {
            KVShapeBlurThread::sMutex.Lock();
            brush->bits(int(random() % 300))[random() % 520] = uint8_t(random());
            KVShapeBlurThread::sMutex.Unlock();
            rig.layer->Invalidate(-1, -1, -1);
            break;
        }
        case 4:
            if (KVShapeBlurThread* worker = KVShapeBlurThread::Worker(int(random() % 8)))
                worker->ClearSegments();
            break;
        case 5:
            KVShapeBlurThread::InitThreads(rig.layer.get());
            break;
        default:
            break;
        }
    }
    rig.layer->SetMaskParameters(kvtest::OneRoundBug());
    rig.layer->Invalidate(-1, -1, -1);
    rig.layer->InvalidateBlurTable();
    rig.ComputeLevel(0);
    kvtest::ExpectLevelAsTheSynchronousLoop(*rig.layer, *rig.Level(0));
}

// True once every worker is in the state `holds` asks for.
template <class Predicate>
bool EveryWorker(Predicate holds)
{
    return kvtest::WaitUntil([&] {
        for (int i = 0; i < KVShapeBlurThread::WorkerCount(); ++i)
            if (!holds(*KVShapeBlurThread::Worker(i)))
                return false;
        return true;
    });
}

bool Working(const KVShapeBlurThread& worker) { return worker.GetState() == KVShapeBlurThread::kWorking; }
bool Paused(const KVShapeBlurThread& worker) { return worker.IsPaused(); }

// Lets the workers `start` their segments and runs `stop` while they are inside them: they are
// held at the lens-blur lock (which every segment takes before its blur) until each has been
// paused, so that no segment can finish first.
template <class Start, class Stop>
void StopInsideSegments(Start start, Stop stop)
{
    KVShapeBlurThread::sMutex.Lock();
    start();
    const bool working = EveryWorker(Working);
    auto stopped = std::async(std::launch::async, stop);
    const bool paused = EveryWorker(Paused);
    KVShapeBlurThread::sMutex.Unlock();
    EXPECT_TRUE(working);
    EXPECT_TRUE(paused);
    ASSERT_EQ(stopped.wait_for(kvtest::kPatience), std::future_status::ready);
}

TEST(KVShapeBlurThread, EndingBusyWorkersLeavesNoThread)
{
    LensBlurRig rig(512, 512, 1, 4, true);
    rig.model.BlurAmount2 = 0.5f;
    rig.layer->SetHalfResolution(false);
    rig.layer->RenderMipTile(0);
    ASSERT_EQ(rig.layer->CountQueuedSegments(), 4);
    StopInsideSegments(KVShapeBlurThread::ReleaseHeldWorkers, KVShapeBlurThread::TerminateThreads);
    EXPECT_EQ(KVShapeBlurThread::WorkerCount(), 0);
    EXPECT_EQ(rig.layer->CountQueuedSegments(), 0);
    EXPECT_EQ(rig.layer->CheckLevelComputed(0), kLumakErrTileNotReady);
    // Restarted, they finish the level.
    KVShapeBlurThread::InitThreads(rig.layer.get());
    rig.ComputeLevel(0);
    EXPECT_EQ(rig.layer->CheckLevelComputed(0), 0);
}

// Clearing a busy worker's queue returns only once the segment in progress has stopped, and
// that segment is not marked computed afterwards.
TEST(KVShapeBlurThread, ClearingWaitsForTheSegmentInProgress)
{
    LensBlurRig rig(512, 512, 1, 1);
    rig.model.BlurAmount2 = 1.0f;
    rig.layer->SetHalfResolution(false);
    KVShapeBlurImageTile* tile = rig.Level(0);
    KVShapeBlurThread* worker = KVShapeBlurThread::Worker(0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        StopInsideSegments([tile] { KVShapeBlurThread::AddSegment(tile, 1, 1); },
                           [worker] { worker->ClearSegments(); });
        EXPECT_NE(worker->GetState(), KVShapeBlurThread::kWorking);
        EXPECT_FALSE(worker->IsPaused());
        EXPECT_EQ(worker->CountSegments(), 0);
        EXPECT_FALSE(tile->IsValid(1, 1));
    }
    // Joined, a worker that went on computing after the clearing would have finished by now.
    KVShapeBlurThread::TerminateThreads();
    EXPECT_FALSE(tile->IsValid(1, 1));
}

} // namespace
