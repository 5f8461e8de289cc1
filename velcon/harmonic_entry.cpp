/*
 * Takes one station from typed answers to a stored data file. Each answer goes into the case's
 * station constants, and the file is written in step with the dialogue: azimuths, then Z0 with the
 * station kind, then everything else once the table is complete. Naming, the list check and the
 * final store are left to the entered station store.
 */
#include "velcon/harmonic_entry.h"

#include "common/failure.h"
#include "common/locations.h"
#include "prediction/inferred_constituents.h"
#include "prediction/station_constants_check.h"
#include "prediction/station_kind.h"
#include "stationfiles/station_file_writer.h"
#include "stationfiles/station_record.h"
#include "velcon/entered_station_store.h"
#include "velcon/velcon_screen.h"

namespace {

// Staying on the row after an amplitude is answered lets its epoch be asked at column 30 of that
// row.
constexpr AskStyle question_mark_on_line{true, AnswerEnd::stay_on_line};

}  // namespace

void enter_harmonic_constants(Console& console, VelconRun& run, EntryCase& entry) {
  StationConstants& station = entry.station;
  station = StationConstants{};

  velcon_screen_setup(console);
  show_velcon_title(console, run.today_text);
  console_locate(console, 3, 20);
  console_print_line(console, "HARMONIC CONSTANT DATA");

  console_newline(console);
  std::string answer = ask_text(console, "CONSTANTS FOR TIDES OR CURRENTS (T/C) ? ");
  // Any answer not starting with C, an empty one included, gives a tide station (0).
  station.station_kind = answer_starts_with(answer, 'C') ? 1 : 0;

  // The extension is chosen while the kind is still 0 or 1, so a hydraulic current, set to 2
  // further down, is named as a plain current.
  const std::string file_name =
      name_data_file(console, entry, station_kind_of(station.station_kind));

  // The data file is created here, so that a name that cannot be created fails at this
  // step; it replaces a stored file of that name only once it is complete.
  StationFileWriter data_file =
      begin_station_file(file_name, StationLayout::harmonic, location::harmonic_create_file,
                         location::harmonic_write_file);

  // The record is written with the data file at the end of the entry (the list never names
  // a file that is not complete on disk); a list that cannot be opened is reported here.
  const bool list_open = station_list_opens(console, run, location::harmonic_append_list);

  // A tide station keeps these zeros, because the azimuths line is written for every kind.
  station.flood_azimuth = 0;
  station.ebb_azimuth = 0;
  if (station_kind_of(station.station_kind) == StationKind::current) {
    console_newline(console);
    if (ask_yes_no(console, "HYDRAULIC CURRENT STATION (Y/N) ? ")) station.station_kind = 2;
  }
  if (is_current(station_kind_of(station.station_kind))) {
    console_newline(console);
    station.flood_azimuth = ask_number(console, "AZIMUTH OF CURRENT AT FLOOD = ? ");
    console_newline(console);
    station.ebb_azimuth = ask_number(console, "AZIMUTH OF CURRENT AT EBB   = ? ");
  }
  write_azimuths_line(data_file, station.flood_azimuth, station.ebb_azimuth);

  console_newline(console);
  console_print_line(console, station_kind_of(station.station_kind) == StationKind::tide
                                  ? "Z0 (= H0) IS IN REMARKS COLUMN OF NOS FORM 444."
                                  : "Z0 = PERMANENT CURRENT IN REMARKS COLUMN OF NOS FORM 444");

  console_newline(console);
  console_print(console, "COMPONENT");
  console_next_zone(console);
  console_print(console, "AMPLITUDE");
  console_next_zone(console);
  console_print_line(console, "-EPCHM PRIME");
  console_print(console, "         ");
  console_next_zone(console);
  console_print(console, "B ( or H)");
  console_next_zone(console);
  console_print_line(console, "    -k'    ");

  console_newline(console);
  console_print(console, "Z0");
  console_move_to_column(console, 15);
  station.z0 = ask_number(console, "", question_mark_on_line);
  // The kind goes into the file here, so the hydraulic question has to be settled earlier.
  write_z0_kind_line(data_file, station.z0, station.station_kind);

  for (int k = 0; k < constituent_count; ++k) {
    console_newline(console);
    console_print(console, constituent_names[k]);
    console_move_to_column(console, 15);
    station.amplitude[k] = ask_number(console, "", question_mark_on_line);
    console_move_to_column(console, 30);
    // A constituent of zero amplitude adds nothing whatever its epoch, so the epoch is not asked:
    // 0 is stored and shown as if typed.
    if (station.amplitude[k] == 0) {
      station.minus_epoch[k] = 0;
      console_print(console, "? 0");
    } else {
      // Kept with the sign typed, as the column is already headed -k'.
      station.minus_epoch[k] = ask_number(console, "", question_mark_on_line);
    }
  }

  console_newline(console);
  std::string infer = ask_text(console, "ADD INFERRED CONSTITUENTS (Y/N) ? ");
  // Only "N" or "n" declines; an empty answer infers.
  if (!answer_starts_with(infer, 'N')) {
    // Works in place on both arrays, none of which has been written yet, so the file receives the
    // completed table.
    infer_constituents(station.amplitude, station.minus_epoch);
  }

  station.station_record = entry.station_record;
  station.units_text = entry.units_text;
  // Checked after the inference so that inferred values are covered too, and before any of them is
  // written.
  require_writable_constants(station, location::inference);
  write_remaining_lines(data_file, station);
  // An empty record makes the store skip the list but still put the data file in place.
  store_entered_station(console, run, entry, data_file.file,
                        list_open ? station.station_record : "",
                        {location::harmonic_write_file, location::harmonic_append_list});
}
