/*
 * Holds one level of the blurred image, cut into segments that worker threads finish separately.
 * Each segment has a state and a failure count for its pixels, and a block state for its part of
 * the blur mask. EnsureMask readies the mask for an area by computing stale blocks and waiting for
 * those other threads have claimed. Invalidation resets the states without waiting, so the workers
 * have to be stopped before it.
 */
#include "engine/KVShapeBlurImageTile.h"

#include <algorithm>
#include <new>

#include "engine/KVMainDialogModel.h"
#include "engine/KVShapeBlurTexLayer.h"
#include "shared/LumakErrors.h"
#include "shared/LumakResultCodes.h"

namespace {

// Rounds up, so a partly filled last segment counts: 2 * kSegmentSize + 1 pixels give 3 segments.
int SegmentCount(int extent)
{
    return extent <= 0 ? 0 : (extent + KVShapeBlurImageTile::kSegmentSize - 1) /
                                 KVShapeBlurImageTile::kSegmentSize;
}

// Returns null when the allocation fails. Relaxed stores are enough because no other thread knows
// the array yet.
template <class T>
std::unique_ptr<std::atomic<T>[]> ZeroedAtomics(std::size_t count)
{
    std::unique_ptr<std::atomic<T>[]> values(new (std::nothrow) std::atomic<T>[count]);
    if (values)
        for (std::size_t i = 0; i < count; ++i)
            values[i].store(0, std::memory_order_relaxed);
    return values;
}

} // namespace

KVShapeBlurImageTile::KVShapeBlurImageTile(LumakImageTile* source, LumakImageTile* halfSource,
                                           int level)
    : m_source(source), m_halfSource(halfSource), m_level(level)
{
    const int cloned = source ? clone(*source, kCloneCopy) : kLumakErrBadParameter;
    if (cloned != kLumakNoErr) {
        LUMAK_LOG_ERROR(cloned);
        dealloc();
        throw cloned;
    }
    m_width = pixelWidth();
    m_height = rowCount();
    m_segmentRows = SegmentCount(m_height);
    m_segmentCols = SegmentCount(m_width);
    const std::size_t segments = std::size_t(m_segmentRows) * m_segmentCols;
    m_state = ZeroedAtomics<uint8_t>(segments);
    m_attempts = ZeroedAtomics<uint8_t>(segments);
    m_blockState = ZeroedAtomics<uint8_t>(segments);
    try {
        m_mask.resize(std::size_t(m_width) * m_height);
    } catch (const std::bad_alloc&) {
        // Dropping one grid makes the check below report this failure too.
        m_blockState.reset();
    }
    if (!m_state || !m_attempts || !m_blockState) {
        LUMAK_LOG_ERROR(kLumakErrOutOfMemory);
        dealloc();
        throw kLumakErrOutOfMemory;
    }
}

KVShapeBlurImageTile::~KVShapeBlurImageTile() = default;

bool KVShapeBlurImageTile::InGrid(int row, int col) const
{
    return row >= 0 && col >= 0 && row < m_segmentRows && col < m_segmentCols;
}

bool KVShapeBlurImageTile::IsValid(int row, int col) const
{
    // Positions outside the grid count as valid, so WriteToVRAM does not queue segments that do
    // not exist.
    if (!m_state || !InGrid(row, col))
        return true;
    // Pairs with the release store in SetValid: a thread that sees kComputed also sees what was
    // written before it.
    return m_state[Index(row, col)].load(std::memory_order_acquire) == kComputed;
}

void KVShapeBlurImageTile::SetValid(int row, int col, bool valid)
{
    if (InGrid(row, col))
        m_state[Index(row, col)].store(valid ? kComputed : kNotComputed, std::memory_order_release);
}

bool KVShapeBlurImageTile::IsFailed(int row, int col) const
{
    return InGrid(row, col) && m_state[Index(row, col)].load(std::memory_order_acquire) == kFailed;
}

bool KVShapeBlurImageTile::CountFailure(int row, int col)
{
    if (!InGrid(row, col))
        return false;
    // fetch_add returns the old count, hence the + 1. With a limit of 3, two failures return false
    // and the third marks the segment failed.
    if (m_attempts[Index(row, col)].fetch_add(1, std::memory_order_relaxed) + 1 < kMaxSegmentAttempts)
        return false;
    m_state[Index(row, col)].store(kFailed, std::memory_order_release);
    return true;
}

int KVShapeBlurImageTile::Failures(int row, int col) const
{
    return InGrid(row, col) ? m_attempts[Index(row, col)].load(std::memory_order_relaxed) : 0;
}

int KVShapeBlurImageTile::CheckComputed() const
{
    for (int row = 0; row < m_segmentRows; ++row)
        for (int col = 0; col < m_segmentCols; ++col)
            if (!IsValid(row, col))
                return kLumakErrTileNotReady;
    return kLumakNoErr;
}

void KVShapeBlurImageTile::Invalidate()
{
    for (int row = 0; row < m_segmentRows; ++row)
        for (int col = 0; col < m_segmentCols; ++col)
            Invalidate(row, col);
}

// Clearing the attempts gives a failed segment its full number of tries again. A worker still in
// ComputeMaskBlock would store kReady over the kStale set here, so KVShapeBlurTexLayer stops the
// workers first.
void KVShapeBlurImageTile::Invalidate(int row, int col)
{
    if (!InGrid(row, col))
        return;
    const std::size_t i = Index(row, col);
    m_state[i].store(kNotComputed, std::memory_order_release);
    m_attempts[i].store(0, std::memory_order_relaxed);
    m_blockState[i].store(kStale, std::memory_order_release);
}

void KVShapeBlurImageTile::InvalidateBlurTable()
{
    std::lock_guard lock(m_tableMutex);
    m_table.reset();
}

double KVShapeBlurImageTile::GetBlurRadius(const KVMainDialogModel* model) const
{
    if (!model)
        return 0.0;
    const double amount = model->BlurVersion == 1 ? model->BlurAmount : model->BlurAmount2;
    // In pixels of this level: amount 0.2 on 1000 by 600 gives 0.2 * 0.05 * 1000 = 10. A level of
    // half the size gets half the radius.
    return amount * 0.05 * std::max(m_width, m_height);
}

// Built at the first call and kept until InvalidateBlurTable; meanwhile another model or scale
// changes nothing. The lock covers the build, so threads arriving together wait for one table.
KVShapeBlurImageTile::TablePtr KVShapeBlurImageTile::GetBlurTable(const KVMainDialogModel* model,
                                                                   double scale)
{
    std::lock_guard lock(m_tableMutex);
    if (!m_table && model) {
        m_table.reset(LumakImageUtils::CreateShapeBlurTable(
            GetBlurRadius(model) * scale, true, model->BlurShape2, model->BlurCurvature,
            model->BlurRotation, model->BlurOpticQuality));
    }
    return m_table;
}

// bottom and right are exclusive: right = kSegmentSize ends in column 0. A false result means
// abort was seen and the mask may be incomplete.
bool KVShapeBlurImageTile::EnsureMask(KVShapeBlurTexLayer& layer, int top, int left, int bottom,
                                      int right, const bool* abort)
{
    const auto block = [](int pixel, int segments) {
        return std::clamp(pixel / kSegmentSize, 0, std::max(segments - 1, 0));
    };
    const int firstRow = block(std::max(top, 0), m_segmentRows);
    const int lastRow = block(std::max(bottom - 1, 0), m_segmentRows);
    const int firstCol = block(std::max(left, 0), m_segmentCols);
    const int lastCol = block(std::max(right - 1, 0), m_segmentCols);
    bool othersComputing = false;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            // A block once claimed is finished, so that no other worker waits for it in vain.
            if (abort && __atomic_load_n(abort, __ATOMIC_ACQUIRE))
                return false;
            uint8_t expected = kStale;
            // One thread wins the change from kStale to kComputing. For the others, expected
            // receives the actual state, which tells a block in work from a finished one.
            if (m_blockState[Index(row, col)].compare_exchange_strong(expected, kComputing,
                                                                      std::memory_order_acquire))
                ComputeMaskBlock(layer, row, col);
            else if (expected == kComputing)
                othersComputing = true;
        }
    }
    if (!othersComputing)
        return true;
    // The wait starts after this thread has finished its own blocks, so two threads with
    // overlapping areas cannot wait for each other.
    std::unique_lock lock(m_blockMutex);
    m_blockReady.wait(lock, [&] {
        for (int row = firstRow; row <= lastRow; ++row)
            for (int col = firstCol; col <= lastCol; ++col)
                if (m_blockState[Index(row, col)].load(std::memory_order_acquire) != kReady)
                    return false;
        return true;
    });
    return true;
}

// Writes into the shared mask without a lock, because the claim in EnsureMask gives the block to
// one thread and blocks do not overlap.
void KVShapeBlurImageTile::ComputeMaskBlock(KVShapeBlurTexLayer& layer, int row, int col)
{
    const VRect area{row * kSegmentSize, col * kSegmentSize,
                     std::min((row + 1) * kSegmentSize, m_height),
                     std::min((col + 1) * kSegmentSize, m_width)};
    const VRect clip{0, 0, m_height, m_width};
    layer.GetBlurMask(area, clip, m_mask.data() + std::size_t(area.top) * m_width + area.left,
                      static_cast<unsigned long>(m_width), m_level);
    {
        std::lock_guard lock(m_blockMutex);
        // Stored under the mutex the waiter holds while testing; otherwise the notify could fall
        // between its test and its sleep and be missed.
        m_blockState[Index(row, col)].store(kReady, std::memory_order_release);
    }
    m_blockReady.notify_all();
}
