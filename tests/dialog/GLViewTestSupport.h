#pragma once
// What the GL view tests share: a headless pane, the error log's entries, the beep and modifier
// sources, pixels of a pane and PNG pictures of them under the build tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include "platform/ModifierKeys.h"
#include "platform/SystemInfo.h"
#include "shared/LumakErrors.h"
#include "ui/GLPane.h"

namespace kvtest {

inline std::unique_ptr<ui::HeadlessGLPane> NewHeadlessPane(int width, int height)
{
    std::string error;
    auto pane = ui::HeadlessGLPane::New(width, height, error);
    EXPECT_TRUE(pane) << error;
    return pane;
}

// The log from a clean start: how many entries name a code.
class LogProbe {
public:
    LogProbe() { LumakErrors::ClearErrorLog(); }
    int Count(int code) const
    {
        std::ifstream in(LumakErrors::LogPath());
        std::stringstream text;
        text << in.rdbuf();
        const std::string needle = "Event (" + std::to_string(code) + ")";
        int count = 0;
        for (size_t at = text.str().find(needle); at != std::string::npos; at = text.str().find(needle, at + 1))
            ++count;
        return count;
    }
};

// Counts beeps and holds the modifier keys a test injects, for the scope of a test.
class InputProbe {
public:
    InputProbe()
    {
        sBeeps = 0;
        sModifiers = 0;
        plat::SetBeepSource([] { ++sBeeps; });
        plat::SetModifierKeySource([] { return sModifiers; });
    }
    ~InputProbe()
    {
        plat::SetBeepSource(nullptr);
        plat::SetModifierKeySource({});
    }
    int Beeps() const { return sBeeps; }
    void Hold(uint32_t keys) { sModifiers = keys; }

private:
    static inline int sBeeps = 0;
    static inline uint32_t sModifiers = 0;
};

using RGBA = std::array<unsigned char, 4>;

// Pixels bottom row first, as glReadPixels gives them; (x, y) in view coordinates, y downward.
struct PanePixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;

    RGBA At(int x, int y) const
    {
        const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    }
    bool AnyInside(int left, int top, int right, int bottom, const std::function<bool(RGBA)>& test) const
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (test(At(x, y)))
                    return true;
        return false;
    }
    // Writes <build>/screenshots/<name>.png.
    void Save(const std::string& name) const
    {
        std::filesystem::create_directories(KV_SCREENSHOT_DIR);
        QImage image(bytes.data(), width, height, width * 4, QImage::Format_RGBA8888);
        image.mirrored().save(QString::fromStdString(std::string(KV_SCREENSHOT_DIR) + "/" + name + ".png"));
    }
};

inline PanePixels ReadPane(ui::HeadlessGLPane& pane)
{
    return {pane.Width(), pane.Height(), pane.ReadPixels()};
}

// A navigator's frame around the whole image, as {left, top, right, bottom} of its red pixels in a
// picture of `width` x `height`; {-1, -1, -1, -1} unless each of its four edges is a red line
// along most of its side (an edge cut off by the pane's border is missing).
inline std::array<int, 4> WholeRedFrame(int width, int height, const std::function<bool(int x, int y)>& red)
{
    std::array<int, 4> box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (red(x, y))
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    const std::array<int, 4> missing{-1, -1, -1, -1};
    if (box[2] < 0)
        return missing;
    auto alongRow = [&](int y) {
        int count = 0;
        for (int x = box[0]; x <= box[2]; ++x)
            count += red(x, y);
        return count;
    };
    auto alongColumn = [&](int x) {
        int count = 0;
        for (int y = box[1]; y <= box[3]; ++y)
            count += red(x, y);
        return count;
    };
    const int wide = (box[2] - box[0]) * 9 / 10;
    const int high = (box[3] - box[1]) * 9 / 10;
    const bool edges = alongRow(box[1]) >= wide && alongRow(box[3]) >= wide && alongColumn(box[0]) >= high &&
                       alongColumn(box[2]) >= high;
    return edges ? box : missing;
}

} // namespace kvtest
