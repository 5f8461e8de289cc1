/*
 * Turns a CP437 byte into a shape by indexing one of two constant tables. Each lookup checks the
 * byte against its table's range and subtracts the table's first byte, so the rows must stay in
 * byte order without gaps. The ranges meet at 218 and 219 but do not overlap, so a byte has arms
 * or a block, not both.
 */
#include "tools/velprint/cell_shapes.h"

#include <array>

namespace {

inline constexpr uint8_t first_box_byte = 179;
inline constexpr uint8_t first_block_byte = 219;

constexpr Stroke o = Stroke::none;
constexpr Stroke s = Stroke::single;
constexpr Stroke d = Stroke::twin;

// Arms up, down, left, right of CP437 179 to 218, in byte order.
constexpr std::array<BoxArms, 40> box_table{{
    {s, s, o, o},  // 179 │
    {s, s, s, o},  // 180 ┤
    {s, s, d, o},  // 181 ╡
    {d, d, s, o},  // 182 ╢
    {o, d, s, o},  // 183 ╖
    {o, s, d, o},  // 184 ╕
    {d, d, d, o},  // 185 ╣
    {d, d, o, o},  // 186 ║
    {o, d, d, o},  // 187 ╗
    {d, o, d, o},  // 188 ╝
    {d, o, s, o},  // 189 ╜
    {s, o, d, o},  // 190 ╛
    {o, s, s, o},  // 191 ┐
    {s, o, o, s},  // 192 └
    {s, o, s, s},  // 193 ┴
    {o, s, s, s},  // 194 ┬
    {s, s, o, s},  // 195 ├
    {o, o, s, s},  // 196 ─
    {s, s, s, s},  // 197 ┼
    {s, s, o, d},  // 198 ╞
    {d, d, o, s},  // 199 ╟
    {d, o, o, d},  // 200 ╚
    {o, d, o, d},  // 201 ╔
    {d, o, d, d},  // 202 ╩
    {o, d, d, d},  // 203 ╦
    {d, d, o, d},  // 204 ╠
    {o, o, d, d},  // 205 ═
    {d, d, d, d},  // 206 ╬
    {s, o, d, d},  // 207 ╧
    {d, o, s, s},  // 208 ╨
    {o, s, d, d},  // 209 ╤
    {o, d, s, s},  // 210 ╥
    {d, o, o, s},  // 211 ╙
    {s, o, o, d},  // 212 ╘
    {o, s, o, d},  // 213 ╒
    {o, d, o, s},  // 214 ╓
    {d, d, s, s},  // 215 ╫
    {s, s, d, d},  // 216 ╪
    {s, o, s, o},  // 217 ┘
    {o, s, o, s},  // 218 ┌
}};

// CP437 219 to 223 in byte order: █ ▄ ▌ ▐ ▀.
constexpr std::array<BlockShape, 5> block_table{BlockShape::full, BlockShape::lower_half,
                                                BlockShape::left_half, BlockShape::right_half,
                                                BlockShape::upper_half};

}  // namespace

std::optional<BoxArms> box_arms(uint8_t byte) {
  // The check must come before the indexing, which has no bounds check of its own. Byte 218 gives
  // index 39, the last row; 219 equals 179 + 40 and is refused.
  if (byte < first_box_byte || byte >= first_box_byte + box_table.size()) return std::nullopt;
  return box_table[byte - first_box_byte];
}

std::optional<BlockShape> block_shape(uint8_t byte) {
  // The sum is a std::size_t, so the limit of 224 does not depend on the range of uint8_t.
  if (byte < first_block_byte || byte >= first_block_byte + block_table.size()) return std::nullopt;
  return block_table[byte - first_block_byte];
}
