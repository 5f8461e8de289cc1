// The CP437 characters that a plot and its frame are made of, as shapes in a character
// cell: each box-drawing character by the arms it sends from the cell's centre to its
// edges, and each block by the part of the cell it fills.
#pragma once

#include <cstdint>
#include <optional>

enum class Stroke : uint8_t { none, single, twin };  // twin: a double line

struct BoxArms {
  Stroke up = Stroke::none;
  Stroke down = Stroke::none;
  Stroke left = Stroke::none;
  Stroke right = Stroke::none;
};

enum class BlockShape : uint8_t { full, lower_half, left_half, right_half, upper_half };

// The arms of a box-drawing character (CP437 179 to 218), or nothing for any other byte.
std::optional<BoxArms> box_arms(uint8_t byte);
// The block of a block character (CP437 219 to 223), or nothing for any other byte.
std::optional<BlockShape> block_shape(uint8_t byte);
