/*
 * Computes colour and position of the palette cells from the cell number alone, counting down each
 * column before moving right.
 */
#include "screens/logic/Palette.h"

#include <array>

namespace vlq::palette {

namespace {
constexpr std::array<long long, kCells> kColors{
    16777215, 12632256, 8421504,  14737632, 4210752,  0,        12632319, 8421631,
    255,      12640511, 8438015,  33023,    14745599, 8454143,  65535,    12648384,
    8454016,  65280,    16777152, 16777088, 16776960, 16761024, 16744576, 16711680,
    16761087, 16744703, 16711935, 192,      128,      64,       16576,    16512,
    4210816,  49344,    32896,    16448,    49152,    32768,    16384,    12632064,
    8421376,  4210688,  12582912, 8388608,  4194304,  12583104, 8388736,  4194368};
} // namespace

// A number outside 0 to 47 gives 0, which is also the value of the black cell 5.
long long color(int k)
{
    return k >= 0 && k < kCells ? kColors[std::size_t(k)] : 0;
}

// Cell 7 is in column 2, at 5430 + 480 = 5910.
int left(int k)
{
    if (k == 4) return 5685; // the one cell placed off the grid
    return 5430 + 240 * (k / 3);
}

int top(int k)
{
    return 270 + 240 * (k % 3);
}

} // namespace vlq::palette
