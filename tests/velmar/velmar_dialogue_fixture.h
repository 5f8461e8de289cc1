// Fixture bytes and a scripted velmar for the dialogue tests: station records, a station
// list, station data files written out byte by byte, and a Velmar record on a scripted
// console in a scratch directory.
#pragma once

#include <string>
#include <string_view>

#include "support/test_support.h"
#include "velmar/velmar_state.h"

namespace velmar_fixture {

inline constexpr std::string_view today = "2024-07-04";

// Row 1 of every velmar screen on 2024-07-04: the title at column 20, the date at column 57.
inline std::string title_row() {
  return std::string(19, ' ') + "TIDE PREDICTION PROGRAM" + std::string(14, ' ') + "2024-07-04";
}

// A 79-byte station record: quote, 40-character name, 21-character position (degree sign
// 0xF8), "--(", the 12-character file name field, ")", quote.
inline std::string record(std::string_view name40, std::string_view file_name) {
  std::string r = "\"";
  std::string name(name40);
  name.resize(40, '-');
  r += name;
  r += " 21\xF8"
       "18.4'N 157\xF8"
       "52.0'W";
  r += "--(";
  std::string file(file_name);
  file.resize(12, ' ');
  r += file;
  r += ")\"";
  return r;
}

// What the list screen shows for a record: the 77 characters between its quotes, with the
// degree signs as UTF-8 and trailing blanks removed.
inline std::string shown(std::string_view name40, std::string_view file_name) {
  std::string name(name40);
  name.resize(40, '-');
  std::string file(file_name);
  file.resize(12, ' ');
  return name + " 21\u00B018.4'N 157\u00B052.0'W--(" + file + ")";
}

inline std::string station_list(std::initializer_list<std::string> records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r + "\r\n";
  return bytes + "\x1A";
}

// A station data file in the layout of the harmonic constants entry: azimuths, Z0 and kind,
// 37 constituent lines (M2 with minus-epoch -123.4, S2 with 123.4, the rest zero), the
// record and the units word; CR LF lines and the 0x1A marker. 797 bytes.
struct StationFileText {
  std::string azimuths = "   0.0       0.0    ";
  std::string z0_kind = " 2.345       0.0";
  std::string record_line = record("HONOLULU, OAHU, HAWAII", "HONOLULU.TID");
  std::string units = "ENGLISH";
};

inline std::string station_file(const StationFileText& text = {}) {
  std::string bytes = text.azimuths + "\r\n" + text.z0_kind + "\r\n";
  bytes += " 1.234    -123.4\r\n";
  bytes += " 0.500     123.4\r\n";
  for (int k = 3; k <= 37; ++k) bytes += " 0.000       0.0\r\n";
  bytes += text.record_line + "\r\n";
  bytes += text.units + "\r\n";
  return bytes + "\x1A";
}

inline std::string kind_line(std::string_view kind6) { return " 2.345    " + std::string(kind6); }

// A velmar on a scripted console, its printer in the scratch directory.
struct ScriptedVelmar {
  ScratchDirectory scratch;
  ScriptedKeys keys;
  Console console = scripted_console(keys);
  Printer printer;
  Velmar velmar{console, printer, {}, {}, {}, {}, {}, {}, {}, {}};
  ScriptedVelmar() {
    printer.path = (scratch.path() / "printer.prn").string();
    velmar.tables.today_text = std::string(today);
    console_set_colours(console, pc_colour::yellow, pc_colour::blue, pc_colour::blue);
  }
  void write(std::string_view name, std::string_view bytes) {
    write_file_bytes(scratch.path() / std::string(name), bytes);
  }
  std::string row(int r) const { return screen_row_text(console.screen, r); }
  std::string dump() const { return screen_dump(console.screen); }
};

}  // namespace velmar_fixture
