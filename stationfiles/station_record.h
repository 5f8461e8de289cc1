// The station record: the 79-character quoted line of the station list, holding the
// station name and position typed over a template and the data file name.
#pragma once

#include <string>
#include <string_view>

inline constexpr int station_record_length = 79;
inline constexpr int record_name_first = 2;  // positions 2..62 are typed in the editor
inline constexpr int record_typed_last = 62;
inline constexpr int record_name_width = 40;       // positions 2..41: the station's name
inline constexpr int record_file_name_first = 66;  // positions 66..77: data file name
inline constexpr int record_file_name_width = 12;

// '"', 40 x '-', " __°__._'N ___°__._'W--(", 12 blanks, ')', '"' (° is CP437 0xF8).
std::string station_record_template();
// Puts the file name (with its extension) into positions 66.. of the record,
// left-justified, blank-padded to 12 (cut at 12).
void set_record_file_name(std::string& record, std::string_view file_name);
// The read-back value: the 77 characters between the quotation marks (positions 2..78).
std::string station_title_of(std::string_view record);
