#include "velcon/subordinate_differences.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "common/cp437.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "common/text_file_end.h"
#include "prediction/station_kind.h"
#include "prediction/station_lookup.h"
#include "prediction/subordinate_derivation.h"
#include "stationfiles/station_facts.h"
#include "stationfiles/station_file_writer.h"
#include "stationfiles/station_list_screen.h"
#include "stationfiles/station_record.h"
#include "velcon/entered_station_store.h"
#include "velcon/time_difference.h"
#include "velcon/velcon_screen.h"

namespace {

// A list that cannot be read is reported and shown as missing; the reference station can
// still be named.
void show_station_list(Console& console, VelconRun& run) {
  try {
    (void)show_station_list_rows(console, location::differences_list);
  } catch (const Failure& failure) {
    report_recovered_failure(console, run, failure);
    console_print_line(console, station_list_missing_message);
  }
}

// What a reference name that opens no file may mean (the station prompts' lookup). A list
// that cannot be read here gives no listing; it was reported when the list was shown.
StationLookup look_up_reference(const std::string& name) {
  try {
    return look_up_station(name, location::reference_lookup_list);
  } catch (const Failure&) {
    return {};
  }
}

// Asks for the reference file until one can be read; returns its name as typed, or the
// name of the one data file that a name typed without its extension gives.
std::string read_reference(Console& console, VelconRun& run, StationConstants& station) {
  std::optional<std::string> inferred;  // the file a name without its extension gave
  for (;;) {
    // Below a long list, the review keys look back at the rows that scrolled off, also
    // halfway through typing the name.
    std::string name =
        inferred ? *std::exchange(inferred, std::nullopt)
                 : ask_text(console,
                            "REFERENCE STATION DATA FILE NAME = ", {.scrollback = Scrollback::on});
    try {
      station = read_reference_station(name, location::reference_file_open);
      return name;
    } catch (const Failure& failure) {
      // A file that opens but ends early cannot be mended by retyping.
      if (failure.code == failure_code::input_past_end) {
        throw Failure(failure.code, location::reference_file_read, failure.detail);
      }
      report_recovered_failure(console, run, failure);
      bool list_found = true;
      if (failure.code == failure_code::file_not_found) {
        const StationLookup lookup = look_up_reference(name);
        list_found = lookup.list_found;
        if (lookup.outcome == StationAnswer::one_file) {
          inferred = lookup.file_names.front();
          continue;
        }
        if (lookup.outcome != StationAnswer::no_match) {
          // Shown below the answer, which stays; the prompt is asked again under them.
          show_station_rows(console,
                            lookup.outcome == StationAnswer::both_files ? both_data_files_message
                                                                        : listed_names_message,
                            shown_station_rows(lookup));
          continue;
        }
      }
      console_print(console, file_not_found_message);
      if (!list_found) console_print(console, no_station_list_hint);
      // The prompt is asked again on the row above the message, its old answer blanked.
      int message_row = screen_cursor_row(console.screen);
      console_locate(console, message_row - 1, 36);
      console_print(console, std::string(20, ' '));
      console_locate(console, message_row - 1, 1);
    }
  }
}

// The reference file's units word is not part of the derivation; when it differs from the
// units the user gave for the new station, the user is told once, so that the derived
// constants (which stay in the reference's units) are not taken for converted ones. A
// file whose units word cannot be read gives no warning.
void warn_about_reference_units(Console& console, const std::string& reference_file_name,
                                const std::string& units_text) {
  std::optional<std::string> word;
  try {
    word = data_file_units_word(
        read_station_file_text(reference_file_name, location::reference_file_read));
  } catch (const Failure&) {
    return;
  }
  if (!word || is_metric_units(*word) == is_metric_units(units_text)) return;
  console_print_line(console, std::string("WARNING - REFERENCE STATION UNITS ARE ") +
                                  (is_metric_units(*word) ? "METRIC" : "ENGLISH") + ", NOT " +
                                  units_text);
}

// The facts the derived station's file carries after its line 41: the clock of the
// reference's epochs, when the reference's file knows it; read right after the reference.
// A reference whose text cannot be read again gives none (its constants are in hand).
std::vector<std::string> derived_fact_lines(const std::string& reference_file_name) {
  try {
    const std::string text =
        read_station_file_text(reference_file_name, location::reference_file_read);
    const std::string shown_name =
        find_existing_file(reference_file_name).value_or(reference_file_name);
    return station_fact_lines(derived_station_facts(read_station_facts(text), shown_name));
  } catch (const Failure&) {
    return {};
  }
}

void store_derived_station(Console& console, VelconRun& run, EntryCase& entry,
                           const std::string& file_name,
                           const std::vector<std::string>& fact_lines) {
  StationConstants& station = entry.station;
  velcon_screen_setup(console);
  show_velcon_title(console, run.today_text);
  console_newline(console);
  console_print_line(console, "STORING TIDAL CONSTANTS FOR STATION:");
  console_newline(console);
  console_print_line(console, entry.station_record);

  // The record is written with the data file at the end (the list never names a file that
  // is not complete on disk); a list that cannot be opened is reported here.
  const bool list_open = station_list_opens(console, run, location::differences_append_list);

  // Created here (a name that cannot be created fails at this step); it replaces a stored
  // file of that name only once it is complete.
  StationFileWriter data_file =
      begin_station_file(file_name, StationLayout::derived, location::differences_create_file,
                         location::differences_write_file);
  write_azimuths_line(data_file, station.flood_azimuth, station.ebb_azimuth);

  console_newline(console);
  console_print(console, "AZIMUTH AT FLOOD (+) = ");
  console_next_zone(console);
  console_print(console, format_free(station.flood_azimuth));
  console_print(console, "  AZIMUTH AT EBB (-) = ");
  console_next_zone(console);
  console_print_line(console, format_free(station.ebb_azimuth));
  console_print(console, "CONSTITUENT");
  console_next_zone(console);
  console_print(console, "AMPLITUDE");
  console_next_zone(console);
  console_print_line(console, "EPCHM PRIME");
  console_newline(console);
  console_print(console, "Z0");
  console_move_to_column(console, 15);
  console_print(console, format_using(station.z0, "##.###"));
  console_move_to_column(console, 30);
  console_print_line(console, format_using(station.station_kind, "#"));
  write_z0_kind_line(data_file, station.z0, station.station_kind);

  // A value too wide for its field (a fast constituent moved far below -360 by a large
  // mean time difference) is shown and written in the "%" form, which both readers take
  // back.
  for (int k = 0; k < constituent_count; ++k) {
    console_print(console, constituent_names[k]);
    console_move_to_column(console, 15);
    console_print(console, format_using(station.amplitude[k], "##.###"));
    console_move_to_column(console, 30);
    console_print_line(console, format_using(station.minus_epoch[k], "####.#"));
  }
  station.station_record = entry.station_record;
  station.units_text = entry.units_text;
  write_remaining_lines(data_file, station, fact_lines);
  store_entered_station(console, run, entry, data_file.file,
                        list_open ? station.station_record : "",
                        {location::differences_write_file, location::differences_append_list});
}

}  // namespace

std::optional<std::string> data_file_units_word(const std::string& contents) {
  std::string text = contents.substr(0, contents.find(end_of_file_marker));
  std::size_t start = 0;
  for (int line = 1; start <= text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (line == 41) {
      std::string word =
          text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      while (!word.empty() && (word.back() == '\r' || word.back() == ' ')) word.pop_back();
      std::size_t first = word.find_first_not_of(' ');
      if (first == std::string::npos) return std::nullopt;
      return word.substr(first);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

void enter_differences(Console& console, VelconRun& run, EntryCase& entry) {
  StationConstants& station = entry.station;
  station = StationConstants{};

  console_clear(console);
  show_velcon_title(console, run.today_text);
  console_newline(console);
  console_newline(console);
  console_print_line(console, "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING STATIONS.");
  console_newline(console);
  console_print(console, "STATION");
  console_move_to_column(console, 65);
  console_print_line(console, "DATA FILE NAME ");
  console_newline(console);

  show_station_list(console, run);
  console_newline(console);
  console_newline(console);

  std::string reference_file_name = read_reference(console, run, station);
  const std::vector<std::string> fact_lines = derived_fact_lines(reference_file_name);

  const StationKind kind = station_kind_of(station.station_kind);
  const std::string file_name = name_data_file(console, entry, kind, reference_file_name);
  warn_about_reference_units(console, reference_file_name, entry.units_text);

  const std::string plus_minus(1, static_cast<char>(cp437_plus_minus));
  StationDifferences differences;
  console_newline(console);
  differences.high_time_difference_hours = time_difference_hours(
      ask_text(console, "TIME DIFFERENCE FOR HIGH/FLOOD (" + plus_minus + "H:MM) = ? "));
  console_newline(console);
  differences.low_time_difference_hours = time_difference_hours(
      ask_text(console, "TIME DIFFERENCE FOR LOW/EBB    (" + plus_minus + "H:MM) = ? "));
  // Time differences a quarter M4 period apart fail here, before the height questions.
  time_difference_terms(differences.high_time_difference_hours,
                        differences.low_time_difference_hours, constituent_speeds_at_speed_epoch());

  if (kind == StationKind::tide) {
    console_newline(console);
    differences.heights_as_ratio =
        ask_yes_no(console, "ARE HEIGHT DIFFERENCES GIVEN AS A RATIO, I.E. MARKED BY * ? (Y/N) ");
    if (!differences.heights_as_ratio) {
      console_newline(console);
      differences.high_height_difference = ask_number(console, "HEIGHT DIFFERENCE FOR HIGH = ? ");
      console_newline(console);
      differences.low_height_difference = ask_number(console, "HEIGHT DIFFERENCE FOR LOW  = ? ");
    } else {
      console_newline(console);
      differences.subordinate_range =
          ask_number(console, "SPRING OR DIURNAL RANGE AT SUBSIDIARY STATION = ? ");
      console_newline(console);
      differences.subordinate_mean_tide_level =
          ask_number(console, "MEAN TIDE LEVEL         AT SUBSIDIARY STATION = ? ");
      console_newline(console);
      differences.reference_range =
          ask_number(console, "SPRING OR DIURNAL RANGE AT REFERENCE  STATION = ? ");
    }
  } else if (is_current(kind)) {
    console_newline(console);
    console_print_line(console, "DATA AT SUBSIDIARY STATION -");
    differences.subordinate_flood_speed =
        ask_number(console, "SPEED   OF AVERAGE MAXIMUM FLOOD (KNOTS) = ? ");
    differences.subordinate_flood_azimuth =
        ask_number(console, "AZIMUTH OF AVERAGE MAXIMUM FLOOD (DEG)   = ? ");
    differences.subordinate_ebb_speed =
        ask_number(console, "SPEED   OF AVERAGE MAXIMUM EBB   (KNOTS) = ? ");
    differences.subordinate_ebb_azimuth =
        ask_number(console, "AZIMUTH OF AVERAGE MAXIMUM EBB   (DEG)   = ? ");
    console_newline(console);
    console_print_line(console, "DATA AT REFERENCE  STATION -");
    differences.reference_flood_speed =
        ask_number(console, "SPEED   OF AVERAGE MAXIMUM FLOOD (KNOTS) = ? ");
    differences.reference_ebb_speed =
        ask_number(console, "SPEED   OF AVERAGE MAXIMUM EBB   (KNOTS) = ? ");
  }

  station = derive_subordinate_station(station, differences);
  store_derived_station(console, run, entry, file_name, fact_lines);
}
