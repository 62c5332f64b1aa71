#include <algorithm>
#include <iterator>

#include "engine/KVMainDialogModel.h"

namespace {

// One stop of the dialog's brush-size control: the sizes it stands for, in pixels.
struct KVBrushStop {
    long lowest;
    long highest;
    long stop;
};

// Finer stops for small brushes; a row of zeros ends the table.
constexpr KVBrushStop gBrushMap[] = {
    {1, 1, 1},       {2, 2, 2},       {3, 3, 3},       {4, 4, 4},       {5, 5, 5},
    {6, 6, 6},       {7, 7, 7},       {8, 8, 8},       {9, 9, 9},       {10, 10, 10},
    {11, 15, 11},    {16, 20, 12},    {21, 25, 13},    {26, 30, 14},    {31, 35, 15},
    {36, 40, 16},    {41, 45, 17},    {46, 50, 18},    {51, 60, 19},    {61, 70, 20},
    {71, 80, 21},    {81, 90, 22},    {91, 100, 23},   {101, 125, 24},  {126, 150, 25},
    {151, 175, 26},  {176, 200, 27},  {201, 250, 28},  {251, 300, 29},  {301, 350, 30},
    {351, 400, 31},  {401, 500, 32},  {501, 600, 33},  {601, 700, 34},  {701, 800, 35},
    {801, 900, 36},  {901, 1000, 37}, {0, 0, 0},
};

static_assert(std::size(gBrushMap) == KVMainDialogModel::kBrushStops + 1);

} // namespace

long KVMainDialogModel::MaskBrushSizeToControl(long size)
{
    for (const KVBrushStop& row : gBrushMap) {
        if (row.stop == 0)
            break;
        if (size >= row.lowest && size <= row.highest)
            return row.stop - 1;
    }
    return 0;
}

long KVMainDialogModel::ControlToMaskBrushSize(long stop)
{
    return gBrushMap[std::clamp(stop, 0L, static_cast<long>(kBrushStops - 1))].highest;
}
