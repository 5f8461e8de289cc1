// The line editor of the first page: the station name and position typed over the
// template of the station record, one key at a time, screen column c showing record
// position c.
#pragma once

#include <string>

#include "common/console.h"

// Fills positions 2 to 62 of `station_record` (79 characters) from keys, the record's row
// being the cursor's row and the cursor at column 2 on entry. Cursor left and right move
// over the template, Backspace blanks the position before the cursor, Enter ends the
// entry, and so does reaching position 63. A quotation mark or a control character other
// than the editing keys is refused. Returns with the cursor after the last position
// reached.
void edit_station_line(Console& console, std::string& station_record);
