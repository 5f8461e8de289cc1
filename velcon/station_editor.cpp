#include "velcon/station_editor.h"

#include "common/keyboard.h"
#include "stationfiles/station_record.h"

namespace {

// Keys that would corrupt the record are refused: a quotation mark would end the record
// early when the station list is read back, and a control character has no place in a
// station name (it would also show as a stray symbol).
bool is_refused_character(uint8_t code) { return code == '"' || code < 32 || code == 127; }

}  // namespace

void edit_station_line(Console& console, std::string& station_record) {
  const int row = screen_cursor_row(console.screen);
  int edit_position = record_name_first;  // the record position the next character fills
  console_locate(console, row, edit_position);
  while (edit_position <= record_typed_last) {
    Key key = console_wait_key(console);
    if (key.extended) {
      if (key.code == scan_code::left) {
        // Position 1 holds the opening quotation mark: the cursor stops at position 2.
        if (edit_position > record_name_first) --edit_position;
      } else if (key.code == scan_code::right) {
        ++edit_position;
      } else {
        continue;  // other extended keys are ignored
      }
      console_locate(console, row, edit_position);
    } else if (key.code == key_code::enter) {
      break;
    } else if (key.code == key_code::backspace) {
      if (edit_position == record_name_first) continue;  // nothing before the field's start
      --edit_position;
      // The template's character goes back into the record and onto the screen, so that
      // a character taken back leaves the position as it was before anything was typed.
      const char restored = station_record_template()[static_cast<std::size_t>(edit_position - 1)];
      station_record[edit_position - 1] = restored;
      console_locate(console, row, edit_position);
      screen_put_char(console.screen, static_cast<uint8_t>(restored));
      console_locate(console, row, edit_position);
    } else if (is_refused_character(key.code)) {
      continue;
    } else {
      station_record[edit_position - 1] = static_cast<char>(key.code);
      screen_put_char(console.screen, key.code);
      ++edit_position;
      console_locate(console, row, edit_position);
    }
  }
}
