/*
 * Sets up the look shared by the pages, and turns a caught failure into a printed line plus a
 * record in the run, from which run_velcon takes its exit status and diagnostic.
 */
#include "velcon/velcon_screen.h"

#include "common/failure_line.h"
#include "common/number_format.h"
#include "common/screen.h"

void velcon_screen_setup(Console& console) {
  console_set_colours(console, pc_colour::light_grey, pc_colour::blue, pc_colour::blue);
  console_clear(console);
}

void show_velcon_title(Console& console, std::string_view today_text) {
  console_locate(console, 1, 20);
  console_print(console, "TIDAL CONSTANT PROGRAM");
  console_next_zone(console);
  console_print_line(console, today_text);
}

bool failure_needs_report_line(const Failure& failure) { return !is_missing_file_failure(failure); }

void print_failure_report(Console& console, VelconRun& run, const Failure& failure) {
  print_failure_line(console, failure);
  ++run.failure_reports;
  // With several reports in a run, the last one replaces the earlier ones.
  run.last_failure = failure;
}

void report_recovered_failure(Console& console, VelconRun& run, const Failure& failure) {
  // A failure filtered out here is not counted either, so by itself it leaves the exit status
  // unchanged.
  if (failure_needs_report_line(failure)) print_failure_report(console, run, failure);
}
