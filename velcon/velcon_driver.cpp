#include "velcon/velcon_driver.h"

#include <cstdio>

#include "common/failure.h"
#include "stationfiles/station_record.h"
#include "velcon/entered_station_store.h"
#include "velcon/harmonic_entry.h"
#include "velcon/station_editor.h"
#include "velcon/subordinate_differences.h"
#include "velcon/velcon_screen.h"

namespace {

// The first page of a case, up to the H/D answer; returns true for harmonic constants.
bool run_first_page(Console& console, VelconRun& run, EntryCase& entry) {
  velcon_screen_setup(console);
  entry.station_record = station_record_template();
  show_velcon_title(console, run.today_text);
  console_newline(console);
  console_print_line(console, "STORES TIDAL CONSTANTS FOR USE IN VELMAR PROGRAM");
  console_newline(console);
  console_print_line(console, "NAME AND LOCATION OF STATION  (MAX. 60 LETTERS) = ");
  console_newline(console);
  console_print(console, std::string_view(entry.station_record).substr(0, record_typed_last));
  console_locate(console, screen_cursor_row(console.screen), record_name_first);
  screen_show_cursor(console.screen, true);
  edit_station_line(console, entry.station_record);

  console_newline(console);
  console_newline(console);
  entry.data_file_name = ask_data_file_name(console);

  console_newline(console);
  entry.units_text =
      answer_starts_with(ask_text(console, "IS DATA IN ENGLISH OR METRIC UNITS (E/M)?  "), 'M')
          ? "METRIC"
          : "ENGLISH";

  console_newline(console);
  return answer_starts_with(
      ask_text(console, "IS THE DATA HARMONIC CONSTANTS OR DIFFERENCES (H/D) ? "), 'H');
}

}  // namespace

void run_entry_case(Console& console, VelconRun& run) {
  EntryCase entry;
  try {
    if (run_first_page(console, run, entry)) {
      enter_harmonic_constants(console, run, entry);
    } else {
      enter_differences(console, run, entry);
    }
  } catch (const Failure& failure) {
    // No recovery of its own: the case is abandoned. Files being written are left as they
    // were (their temporary files are gone), the station list keeps every record.
    // The report line is printed for every code here, 52 and 53 included, so that no case
    // ends without saying why.
    print_failure_report(console, run, failure);
  }
}

ProgramOutcome run_velcon(Console& console, Printer&, const CivilDate& today) {
  VelconRun run;
  run.today_text = date_text_of(today);
  std::string answer = "Y";
  ProgramOutcome outcome;
  try {
    while (answer_starts_with(answer, 'Y')) {
      run_entry_case(console, run);
      console_newline(console);
      console_newline(console);
      answer = ask_text(console, "DO ANOTHER CASE (Y/N) ? ");
    }
  } catch (const InputEnded&) {
    // A failure reported earlier (a store that failed) is what the run ends with, whatever
    // the answers after it did; the input's early end is named after it.
    if (run.failure_reports == 0) throw;
    outcome.status = exit_status::failure_report;
    outcome.diagnostic = failure_diagnostic("velcon", *run.last_failure) +
                         "\nvelcon: input ended before the dialogue did";
    return outcome;
  }
  if (run.failure_reports > 0) {
    outcome.status = exit_status::failure_report;
    outcome.diagnostic = failure_diagnostic("velcon", *run.last_failure);
  }
  return outcome;
}

int velcon_main(int argc, char** argv) {
  static const ProgramInfo info{"velcon", "the tidal constant program: stores stations for velmar"};
  return run_program(argc, argv, info, [](Console& console, Printer& printer) {
    return run_velcon(console, printer, local_date_today());
  });
}
