#pragma once

namespace vlq::palette {

// The 48 fixed colour cells of the component message screen (Label1(k)):
// 16 columns of 3, cell k in column k / 3 and row k % 3.
inline constexpr int kCells = 48;
inline constexpr int kCellSize = 255; // twips, square

long long color(int k); // red + 256 * green + 65536 * blue
int left(int k);        // twips inside the colour frame
int top(int k);

} // namespace vlq::palette
