#pragma once
// Small image tiles for tests: made at magnification 1 from rows of samples, and read back.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "shared/LumakImageTile.h"

namespace kvtest {

using SampleRows = std::vector<std::vector<int>>;

// Samples of a tile, row by row, each row `width × planes` samples of `bytesPerChannel` bytes.
inline SampleRows TileSamples(LumakImageTile& tile)
{
    SampleRows rows;
    const int count = tile.pixelWidth() * tile.planes;
    for (int row = 0; row < tile.rowCount(); ++row) {
        const uint8_t* line = tile.bits(row);
        std::vector<int> samples;
        for (int i = 0; line && i < count; ++i) {
            if (tile.bytesPerChannel == 2) {
                uint16_t sample;
                std::memcpy(&sample, line + 2 * i, 2);
                samples.push_back(sample);
            } else {
                samples.push_back(line[i]);
            }
        }
        rows.push_back(samples);
    }
    return rows;
}

inline void SetTileSamples(LumakImageTile& tile, const SampleRows& rows)
{
    for (size_t row = 0; row < rows.size(); ++row) {
        uint8_t* line = tile.bits(static_cast<int>(row));
        for (size_t i = 0; i < rows[row].size(); ++i) {
            if (tile.bytesPerChannel == 2) {
                const auto sample = static_cast<uint16_t>(rows[row][i]);
                std::memcpy(line + 2 * i, &sample, 2);
            } else {
                line[i] = static_cast<uint8_t>(rows[row][i]);
            }
        }
    }
}

// A tile with own storage of `width` × `height` pixels at the origin.
inline std::unique_ptr<LumakImageTile> MakeTile(int width, int height, int planes = 1,
                                                int bytesPerChannel = 1)
{
    auto tile = std::make_unique<LumakImageTile>();
    tile->scene = LumakScene(0.0f, 0.0f, float(width), float(height));
    if (tile->alloc(bytesPerChannel, planes) != 0)
        return nullptr;
    return tile;
}

// A tile holding `rows` (each `planes` samples a pixel).
inline std::unique_ptr<LumakImageTile> MakeTile(const SampleRows& rows, int planes = 1,
                                                int bytesPerChannel = 1)
{
    const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size()) / planes;
    auto tile = MakeTile(width, static_cast<int>(rows.size()), planes, bytesPerChannel);
    if (tile)
        SetTileSamples(*tile, rows);
    return tile;
}

} // namespace kvtest
