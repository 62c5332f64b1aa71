/*
 * Turns a window frame into a line of text and back, so it can be restored later. Format writes
 * eight whole numbers, the frame and then its screen; Parse reads the same layout and yields a
 * frame only if it still overlaps the screen passed in. The stored screen numbers must parse but
 * are not compared with anything.
 */
#include "dialog/KV2MainWindowFrame.h"

#include <array>
#include <charconv>
#include <cmath>

namespace KV2MainWindowFrame {
namespace {

// Window frames are whole pixels; a value beyond this is no frame.
constexpr long kLargestCoordinate = 1 << 20;

// Strict comparisons make touching edges no overlap: x -800 with width 800 ends at 0, so it misses
// a screen starting at 0.
bool Overlaps(const ui::RectF& a, const ui::RectF& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

std::string Format(const ui::RectF& frame, const ui::RectF& screen)
{
    std::string text;
    for (const double value : {frame.x, frame.y, frame.width, frame.height, screen.x, screen.y, screen.width,
                               screen.height}) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(std::lround(value));
    }
    return text;
}

std::optional<ui::RectF> Parse(std::string_view text, const ui::RectF& screen)
{
    std::array<long, 8> values{};
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    for (size_t index = 0; index < values.size(); ++index) {
        if (index > 0) {
            if (cursor == end || *cursor != ' ')
                return std::nullopt;
            ++cursor;
        }
        const auto [next, error] = std::from_chars(cursor, end, values[index]);
        if (error != std::errc() || std::labs(values[index]) > kLargestCoordinate)
            return std::nullopt;
        cursor = next;
    }
    // Leftover text such as a ninth number fails here, as does a zero width or height.
    if (cursor != end || values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    const ui::RectF frame{double(values[0]), double(values[1]), double(values[2]), double(values[3])};
    if (!Overlaps(frame, screen))
        return std::nullopt;
    return frame;
}

} // namespace KV2MainWindowFrame
