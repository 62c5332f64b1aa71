#pragma once
// The main dialog's saved window frame, "MainWindowFrame": the frame's x, y, width and height and
// the screen rectangle it was on, eight integers in the C locale separated by spaces, top-left
// origin.

#include <optional>
#include <string>
#include <string_view>

#include "ui/Painters.h"

namespace KV2MainWindowFrame {

std::string Format(const ui::RectF& frame, const ui::RectF& screen);
// The frame, or nothing when the text is malformed, the size is not positive or the frame lies
// off the current screen.
std::optional<ui::RectF> Parse(std::string_view text, const ui::RectF& screen);

} // namespace KV2MainWindowFrame
