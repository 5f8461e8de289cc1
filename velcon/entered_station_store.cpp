#include "velcon/entered_station_store.h"

#include "stationfiles/station_record.h"
#include "velcon/velcon_screen.h"

namespace {

void report_list_missing(Console& console, VelconRun& run, const Failure& failure) {
  report_recovered_failure(console, run, failure);
  console_print_line(console, "STALIST.T&C FILE MISSING");
}

}  // namespace

std::string name_data_file(Console& console, EntryCase& entry, StationKind kind) {
  const std::string file_name = entry.data_file_name + std::string(data_file_extension(kind));
  console_newline(console);
  console_print(console, "DATA STORED IN FILE ");
  console_next_zone(console);
  console_print_line(console, file_name);
  set_record_file_name(entry.station_record, file_name);
  return file_name;
}

bool station_list_opens(Console& console, VelconRun& run, int location) {
  try {
    check_station_list_appendable(".", location);
    return true;
  } catch (const Failure& failure) {
    report_list_missing(console, run, failure);
    return false;
  }
}

void store_entered_station(Console& console, VelconRun& run, FileReplacement& data_file,
                           const std::string& list_record, const StoreLocations& locations) {
  const StoreOutcome outcome = store_station(data_file, list_record, locations);
  if (outcome.list_failure) report_list_missing(console, run, *outcome.list_failure);
}
