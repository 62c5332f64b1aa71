/*
 * Copies samples between one channel plane and the memory a plug-in describes. ReadPlanePixels
 * fills that memory, scaling by nearest pixel if asked, and WritePlanePixels copies back into the
 * plane at the same coordinates. Both clip to a shared area first and then compute the two
 * addresses for each sample. Neither checks the memory layout, so CheckPortMemory has to be called
 * before them. Bottom and right edges are exclusive.
 */
#include "host/ChannelPortPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pluginapi/PIResultCodes.h"

namespace {

// Negative multiples of 8 pass as well, so a negative row or column step is accepted.
bool WholeBytes(int32_t bits) { return bits % 8 == 0; }

// Rectangles that do not meet give a bottom at or above the top, or a right at or before the left:
// rows 0 to 10 and 20 to 30 give 20 to 10. The copy loops then run zero times.
VRect Intersect(const VRect& a, const VRect& b)
{
    return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
            std::min(a.right, b.right)};
}

VRect ToVRect(const Rect16& rect) { return {rect.top, rect.left, rect.bottom, rect.right}; }

// The plug-in's sample of pixel (row, column) of a rectangle whose top-left is (top, left).
uint8_t* MemorySample(const PixelMemoryDesc& memory, const VRect& rect, int32_t row, int32_t column)
{
    // The factors are widened to 64 bits so that large images do not overflow the products. With
    // rowBits 800 and colBits 8, two rows down and three columns across is byte 203, plus the bit
    // offset's bytes.
    return static_cast<uint8_t*>(memory.data) + int64_t{row - rect.top} * (memory.rowBits / 8) +
           int64_t{column - rect.left} * (memory.colBits / 8) + memory.bitOffset / 8;
}

uint8_t* PlaneSample(const PortPlane& plane, int32_t row, int32_t column)
{
    return plane.firstSample + (row - plane.bounds.top) * plane.rowBytes +
           (column - plane.bounds.left) * plane.columnStep;
}

// One axis of a scaling: destination coordinate d stands for source coordinate d * scale + offset.
struct AxisMap {
    double scale = 1;
    double offset = 0;

    static AxisMap From(int32_t sourceStart, int32_t sourceEnd, int32_t destinationStart, int32_t destinationEnd)
    {
        // The destination must not be empty, as its size is the divisor. Source 0 to 100 onto
        // destination 10 to 60 gives scale 2 and offset -20, so 10 maps to 0 and 60 to 100.
        const double destinationSize = static_cast<double>(destinationEnd) - destinationStart;
        return {(static_cast<double>(sourceEnd) - sourceStart) / destinationSize,
                (static_cast<double>(destinationEnd) * sourceStart -
                 static_cast<double>(destinationStart) * sourceEnd) /
                    destinationSize};
    }

    // The destination coordinate of a source edge, within the range of 32-bit coordinates.
    int32_t DestinationEdge(int32_t sourceEdge) const
    {
        // Inverts the mapping and rounds to the nearest edge, halves upward: with scale 2 and
        // offset -20, source edge 25 gives 22.5 and so 23. Clamping comes before the cast, which
        // is undefined for values out of range.
        const double edge = std::floor((sourceEdge - offset) / scale + 0.5);
        return static_cast<int32_t>(std::clamp(edge, double{INT32_MIN}, double{INT32_MAX}));
    }

    // The source pixel under the centre of destination pixel d, kept inside [first, last].
    int32_t SourcePixel(int32_t d, int32_t first, int32_t last) const
    {
        // With the same scale and offset, destination pixel 10 has its centre at 1 and reads
        // source pixel 1. Rounded edges can put a centre just outside the plane, hence the clamp.
        const double centre = std::floor((d + 0.5) * scale + offset);
        return static_cast<int32_t>(std::clamp(centre, static_cast<double>(first), static_cast<double>(last)));
    }
};

} // namespace

OSErr CheckPortMemory(const PixelMemoryDesc& memory, int32_t bytesPerSample)
{
    if (!WholeBytes(memory.rowBits) || !WholeBytes(memory.colBits) || !WholeBytes(memory.bitOffset))
        return paramErr;
    // The depth is in bits: samples of 2 bytes need a depth of 16.
    return memory.depth == bytesPerSample * 8 ? noErr : paramErr;
}

OSErr ReadPlanePixels(const PortPlane& plane, const PSScaling* scaling, const VRect& writeRect,
                      const PixelMemoryDesc& destination, VRect* wroteRect)
{
    // Without scaling both maps keep scale 1 and offset 0, so each pixel maps to itself.
    AxisMap vertical;
    AxisMap horizontal;
    if (scaling) {
        const VRect& from = scaling->sourceRect;
        const VRect& to = scaling->destinationRect;
        // Empty rectangles would give a division by zero or a scale of 0, which DestinationEdge
        // divides by.
        if (from.bottom <= from.top || from.right <= from.left || to.bottom <= to.top || to.right <= to.left)
            return paramErr;
        vertical = AxisMap::From(from.top, from.bottom, to.top, to.bottom);
        horizontal = AxisMap::From(from.left, from.right, to.left, to.right);
    }
    const Rect16& bounds = plane.bounds;
    const VRect covered{vertical.DestinationEdge(bounds.top), horizontal.DestinationEdge(bounds.left),
                        vertical.DestinationEdge(bounds.bottom), horizontal.DestinationEdge(bounds.right)};
    const VRect area = Intersect(covered, writeRect);
    // Reported before the copying and even for an empty plane, so the rectangle may itself be
    // empty.
    if (wroteRect)
        *wroteRect = area;
    // An empty plane has no last pixel at or after its first, and std::clamp requires ordered
    // limits.
    if (bounds.bottom <= bounds.top || bounds.right <= bounds.left)
        return noErr;
    for (int32_t row = area.top; row < area.bottom; ++row) {
        const int32_t sourceRow = vertical.SourcePixel(row, bounds.top, bounds.bottom - 1);
        for (int32_t column = area.left; column < area.right; ++column) {
            const int32_t sourceColumn = horizontal.SourcePixel(column, bounds.left, bounds.right - 1);
            // The memory's first sample belongs to the top-left of writeRect, not of the clipped
            // area, so addresses are taken relative to writeRect.
            std::memcpy(MemorySample(destination, writeRect, row, column),
                        PlaneSample(plane, sourceRow, sourceColumn), static_cast<size_t>(plane.bytesPerSample));
        }
    }
    return noErr;
}

void WritePlanePixels(const PortPlane& plane, const VRect& writeRect, const PixelMemoryDesc& source)
{
    // Pixels of writeRect outside the plane are skipped, which keeps the writes within the plane's
    // bounds.
    const VRect area = Intersect(ToVRect(plane.bounds), writeRect);
    for (int32_t row = area.top; row < area.bottom; ++row)
        for (int32_t column = area.left; column < area.right; ++column)
            std::memcpy(PlaneSample(plane, row, column), MemorySample(source, writeRect, row, column),
                        static_cast<size_t>(plane.bytesPerSample));
}
