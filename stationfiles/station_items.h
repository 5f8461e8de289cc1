// The items of a station file read in sequence, as both programs read them: numbers and
// texts separated by blanks, commas or line ends, up to the first 0x1A end-of-file byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_file_end.h"  // end_of_file_marker

// The bytes still to be read: everything before the first 0x1A (or the physical end).
struct ItemReader {
  std::string_view data;
  std::size_t position = 0;
  explicit ItemReader(std::string_view contents);
  explicit ItemReader(std::string&&) = delete;  // the reader keeps a view: the text must outlive it
};

// True when only blanks, commas and line ends remain before the end of the file.
bool items_exhausted(ItemReader& items);

// A number: leading blanks, commas and line ends skipped; the item ends at a blank, a
// comma or a line end. A sign, a decimal point and an exponent (E or D) are accepted, and
// the "%" overflow form ("%123.400") reads as the number after the "%". Throws Failure 62
// at `location` when the file ends first, or when the item is not a number (such a file
// cannot supply its values; reading it as 0 would give a plausible but wrong station).
double read_number_item(ItemReader& items, int location);

// A text: a quoted item is the text between its quotation marks (commas and blanks
// inside kept; a missing closing mark ends the text at its line end; what follows the closing mark
// up to the next comma or line end is passed over); a plain item runs to the next comma or line
// end, trailing blanks removed. Throws Failure 62 at `location` when the file ends first.
std::string read_text_item(ItemReader& items, int location);
