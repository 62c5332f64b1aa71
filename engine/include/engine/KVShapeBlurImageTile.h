#pragma once
// One level of the lens-blur layer: a private copy of the original image at that level, into
// which the workers write blurred 256 x 256 segments, a state per segment, the level's kernel
// table and the level's blur mask (one byte per pixel, computed block by block as segments need
// it).
//
// The main thread creates, invalidates and deletes the tile; workers read the states, build the
// table and the mask blocks, and write the segments they were given. Segment states are set with
// release and read with acquire, so that a computed segment's pixels are seen with its state.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/LumakImageUtils.h"
#include "shared/LumakImageTile.h"

class KVMainDialogModel;
class KVShapeBlurTexLayer;

class KVShapeBlurImageTile : public LumakImageTile {
public:
    static constexpr int kSegmentSize = 256;
    // Attempts at a segment that keeps failing (other than by a pause) before it is given up.
    static constexpr int kMaxSegmentAttempts = 3;

    using TablePtr = std::shared_ptr<const LumakImageUtils::ShapeBlurTable>;

    // Copies `source` into own storage. Throws the clone's code, or 1002 when the flags or the
    // mask cannot be had (each logged), the storage given back first.
    KVShapeBlurImageTile(LumakImageTile* source, LumakImageTile* halfSource, int level);
    ~KVShapeBlurImageTile() override;

    // True once the segment holds the lens blur, and for a segment outside the grid (never queued).
    bool IsValid(int row, int col) const;
    // Inside the grid only.
    void SetValid(int row, int col, bool valid);
    // A segment given up after repeated failures; it is not queued again until Invalidate.
    bool IsFailed(int row, int col) const;
    // Counts a failed attempt; true when that was the last one allowed and the segment is now
    // given up.
    bool CountFailure(int row, int col);
    // The failed attempts counted since the segment was last invalidated.
    int Failures(int row, int col) const;
    // 0 when every segment is computed, else 1023.
    int CheckComputed() const;

    // Every segment not computed, and every mask block stale.
    void Invalidate();
    // Segment (row, col) not computed and its mask block stale.
    void Invalidate(int row, int col);
    // Drops the kernel table; a worker still using it keeps it until its segment is done.
    void InvalidateBlurTable();

    // (BlurVersion 1 ? BlurAmount : BlurAmount2) x 0.05 x the level's larger side in pixels.
    double GetBlurRadius(const KVMainDialogModel* model) const;
    // The level's kernel table, made on first request with the model's iris at radius x `scale`;
    // null when it cannot be made. Callers reading the model hold the lens-blur lock shared.
    TablePtr GetBlurTable(const KVMainDialogModel* model, double scale);

    // Makes the mask blocks that rows [top, bottom) and columns [left, right) of the level touch
    // (clamped to the level), computing stale ones through `layer` and waiting for those another
    // worker is computing. False when `abort` became true first (checked between blocks). The
    // caller holds the lens-blur lock shared.
    bool EnsureMask(KVShapeBlurTexLayer& layer, int top, int left, int bottom, int right,
                    const bool* abort);
    // The mask byte of a level pixel; the pixel's block must have been made.
    const uint8_t* MaskRow(int y) const { return m_mask.data() + std::size_t(y) * m_width; }

    int Level() const { return m_level; }
    int SegmentRows() const { return m_segmentRows; }
    int SegmentCols() const { return m_segmentCols; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    LumakImageTile* Source() const { return m_source; }
    LumakImageTile* HalfSource() const { return m_halfSource; }

private:
    enum SegmentState : uint8_t { kNotComputed = 0, kComputed = 1, kFailed = 2 };
    enum BlockState : uint8_t { kStale = 0, kComputing = 1, kReady = 2 };

    bool InGrid(int row, int col) const;
    std::size_t Index(int row, int col) const { return std::size_t(row) * m_segmentCols + col; }
    void ComputeMaskBlock(KVShapeBlurTexLayer& layer, int row, int col);

    LumakImageTile* m_source = nullptr;
    LumakImageTile* m_halfSource = nullptr;
    int m_level = 0;
    int m_width = 0;
    int m_height = 0;
    int m_segmentRows = 0;
    int m_segmentCols = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> m_state;
    std::unique_ptr<std::atomic<uint8_t>[]> m_attempts;

    std::mutex m_tableMutex;
    TablePtr m_table;

    std::vector<uint8_t> m_mask;
    std::unique_ptr<std::atomic<uint8_t>[]> m_blockState;
    std::mutex m_blockMutex;
    std::condition_variable m_blockReady;
};
