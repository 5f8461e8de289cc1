#include "velcon/entered_station_store.h"

#include <filesystem>
#include <functional>
#include <optional>

#include "common/file_system.h"
#include "stationfiles/station_list.h"
#include "stationfiles/station_record.h"
#include "velcon/velcon_screen.h"

namespace {

constexpr std::size_t data_file_name_limit = 8;

void report_list_missing(Console& console, VelconRun& run, const Failure& failure) {
  report_recovered_failure(console, run, failure);
  console_print_line(console, "STALIST.T&C FILE MISSING");
}

// Whether two names of existing files name one file (a second name, a link or the same
// name in another case on a file system that ignores case). A name that cannot be looked
// at is taken as another file; the store then meets its failure.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  return a == b || std::filesystem::equivalent(a, b, error);
}

}  // namespace

std::string ask_data_file_name(Console& console) {
  const char* prompt = "DATA FILE NAME (EXTENSION WILL BE APPENDED) = ";
  std::string name = ask_text(console, prompt);
  for (;;) {
    if (name.size() > data_file_name_limit) {
      console_print_line(console, "MAXIMUM OF 8 LETTERS IN DATA FILE NAME");
    } else if (name.find('"') != std::string::npos) {
      // A quotation mark would end the station record early when the list is read back.
      console_print_line(console, "NO QUOTATION MARK IN DATA FILE NAME");
    } else {
      // Any other name is used as typed, a dot or an extension of its own included; a
      // name that cannot be created fails where the data file is created.
      return name;
    }
    name = ask_text(console, prompt);
  }
}

std::string name_data_file(Console& console, EntryCase& entry, StationKind kind,
                           const std::string& reference_file_name) {
  const std::string extension(data_file_extension(kind));
  std::string file_name = entry.data_file_name + extension;
  // A stored station is replaced only when asked for: a typo must not lose it. The name is
  // matched as the file is written (ignoring case when no exact match exists).
  entry.replaces_file = false;
  const std::optional<std::string> reference =
      reference_file_name.empty() ? std::nullopt : find_existing_file(reference_file_name);
  while (const std::optional<std::string> existing = find_existing_file(file_name)) {
    if (reference && same_file(*existing, *reference)) {
      console_newline(console);
      console_print_line(console,
                         "FILE " + file_name + " IS THE REFERENCE STATION - USE ANOTHER NAME");
      entry.data_file_name = ask_data_file_name(console);
      file_name = entry.data_file_name + extension;
      continue;
    }
    console_newline(console);
    if (answer_is_yes(ask_text(console, "FILE " + file_name + " EXISTS - REPLACE IT (Y/N) ? "))) {
      entry.replaces_file = true;
      break;
    }
    console_newline(console);
    entry.data_file_name = ask_data_file_name(console);
    file_name = entry.data_file_name + extension;
  }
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

void store_entered_station(Console& console, VelconRun& run, const EntryCase& entry,
                           FileReplacement& data_file, const std::string& list_record,
                           const StoreLocations& locations) {
  // A replaced station already listed under the same record keeps its one record. The list
  // is read under the store's lock, so that a second writer cannot list the same record
  // between the reading and the append. A list that cannot be read there is left to the
  // append, which reports it.
  const std::function<bool()> record_listed = [&list_record, &locations] {
    try {
      return station_record_listed(list_record, locations.list);
    } catch (const Failure&) {
      return false;
    }
  };
  const StoreOutcome outcome =
      store_station(data_file, list_record, locations,
                    entry.replaces_file ? record_listed : std::function<bool()>());
  if (outcome.list_failure) report_list_missing(console, run, *outcome.list_failure);
}
