// Importing database stations into the current directory.
#include "tools/velimport/station_import.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/cp437.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/locations.h"
#include "common/station_store.h"
#include "stationfiles/station_file.h"
#include "stationfiles/station_list.h"
#include "stationfiles/station_record.h"
#include "tools/velimport/station_conversion.h"

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string candidate_lines(const std::vector<const StationSummary*>& candidates) {
  std::string lines;
  int shown = 0;
  for (const auto* c : candidates) {
    if (shown++ == shown_candidates) {
      lines += "  ... and " + std::to_string(candidates.size() - shown_candidates) + " more\n";
      break;
    }
    lines += "  #" + std::to_string(c->record_number) + "  " + c->name_utf8 + "\n";
  }
  return lines;
}

}  // namespace

StationSummary find_reference_station(const std::vector<StationSummary>& stations,
                                      const std::string& wanted) {
  if (wanted.size() > 1 && wanted.front() == '#') {
    const std::string digits = wanted.substr(1);
    const bool numeric = digits.find_first_not_of("0123456789") == std::string::npos;
    if (numeric && digits.size() < 9) {
      const int record = std::stoi(digits);
      for (const auto& s : stations)
        if (s.record_number == record) return s;
    }
    throw ImportError("no reference station has record number " + wanted);
  }
  const std::string key = lower(wanted);
  std::vector<const StationSummary*> containing;
  for (const auto& s : stations) {
    const std::string name = lower(s.name_utf8);
    if (name == key) return s;
    if (!key.empty() && name.find(key) != std::string::npos) containing.push_back(&s);
  }
  if (containing.size() == 1) return *containing.front();
  if (containing.empty())
    throw ImportError("no reference station's name contains \"" + wanted + "\"");
  throw ImportError(std::to_string(containing.size()) + " reference stations match \"" + wanted +
                    "\"; name one exactly, by a longer part of its name or by its '#record':\n" +
                    candidate_lines(containing));
}

bool is_valid_data_file_name(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

namespace {

// A listed record, read back: positions 2..62 are its station name and position,
// positions 66..77 its data file name.
struct ListedStation {
  std::string name_and_position;
  std::string file_name;
};

std::string trimmed_utf8(std::string cp437) {
  while (!cp437.empty() && cp437.back() == ' ') cp437.pop_back();
  return cp437_to_utf8(cp437);
}

ListedStation listed_station_of(const std::string& title) {
  // The title is record positions 2..78: name and position at 0..60, file name at 64..75.
  ListedStation listed;
  listed.name_and_position = title.substr(0, record_typed_last - 1);
  if (title.size() > record_file_name_first - 2) {
    listed.file_name = title.substr(record_file_name_first - 2, record_file_name_width);
    while (!listed.file_name.empty() && listed.file_name.back() == ' ') listed.file_name.pop_back();
  }
  return listed;
}

// True when an existing data file not named in the list holds this station (an import
// whose list update failed left it so): it may be replaced.
bool file_holds_station(const std::string& file_name, const std::string& name_and_position) {
  if (!find_existing_file(file_name)) return false;
  try {
    const LoadedStation loaded = load_station_file(file_name, location::import_list_read);
    if (loaded.outcome != LoadOutcome::loaded) return false;
    const std::string& record = loaded.station.station_record;
    return record.size() >= record_typed_last &&
           record.substr(record_name_first - 1, record_typed_last - 1) == name_and_position;
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace

ImportOutcome import_station(const DatabaseStation& station,
                             const std::optional<std::string>& as_name) {
  const auto kind = station_kind_of_units(station.level_units);
  if (!kind)
    throw ImportError(station.name_utf8 + ": its units \"" + station.level_units +
                      "\" are none of feet, meters, knots and knots^2");
  ImportOutcome outcome;

  // Local standard time of the station's zone; when the system does not know the zone,
  // the meridian the database's epochs refer to is kept, and the user is told.
  double local_zone_hours = station.zone_offset_hours;
  if (const auto offset = standard_offset_hours(station.time_zone)) {
    local_zone_hours = *offset;
  } else {
    outcome.notes.push_back("the system has no time zone \"" + station.time_zone +
                            "\": times are for the database's meridian, UTC" +
                            (station.zone_offset_hours < 0 ? "" : "+") +
                            fixed(station.zone_offset_hours, 2));
  }

  const std::string name_and_position = record_name_and_position(station);
  const std::string extension = data_file_extension(*kind);
  // The list is read, the name chosen and the station stored under the directory's lock:
  // a second import running meanwhile cannot take the same name or lose a record.
  const StoreLock lock = lock_station_directory(".", location::import_write_file);
  std::vector<ListedStation> listed;
  const std::vector<std::string> titles = read_station_list(location::import_list_read).titles;
  for (const auto& title : titles) listed.push_back(listed_station_of(title));
  auto listed_for = [&](const std::string& file_name) -> const ListedStation* {
    for (const auto& l : listed)
      if (lower(l.file_name) == lower(file_name)) return &l;
    return nullptr;
  };

  if (as_name) {
    if (!is_valid_data_file_name(*as_name))
      throw ImportError("--as " + *as_name +
                        ": a data file name is 1 to 8 letters, digits, _ or - (no extension)");
    outcome.file_name = *as_name + extension;
    const ListedStation* owner = listed_for(outcome.file_name);
    // Replacing another station's data would leave its list entry pointing at the wrong
    // constants; a file nobody listed may be someone's work. Only the same station's
    // file is replaced.
    if (owner && owner->name_and_position != name_and_position)
      throw ImportError(outcome.file_name + " already holds another station (" +
                        trimmed_utf8(owner->name_and_position) + "); choose another --as name");
    if (!owner && find_existing_file(outcome.file_name) &&
        !file_holds_station(outcome.file_name, name_and_position))
      throw ImportError(outcome.file_name +
                        " exists and is not in STALIST.T&C; choose another --as name");
  } else {
    // The same station imported before keeps its file name.
    for (const auto& l : listed)
      if (l.name_and_position == name_and_position &&
          lower(l.file_name).ends_with(lower(extension))) {
        outcome.file_name = l.file_name;
        break;
      }
    const std::string base = file_name_base(station.name_utf8);
    for (int n = 1; outcome.file_name.empty(); ++n) {
      const std::string candidate = file_name_candidate(base, n) + extension;
      if (!listed_for(candidate) &&
          (!find_existing_file(candidate) || file_holds_station(candidate, name_and_position)))
        outcome.file_name = candidate;
    }
  }

  std::string record = station_record_template();
  record.replace(record_name_first - 1, name_and_position.size(), name_and_position);
  set_record_file_name(record, outcome.file_name);
  outcome.record = record;
  outcome.local_zone_hours = local_zone_hours;

  const std::string title = station_title_of(record);
  bool listed_already = false;
  for (const auto& t : titles) listed_already = listed_already || t == title;
  StationStore store;
  store.data_file_name = outcome.file_name;
  store.data_bytes = station_file_contents(convert_station(station, local_zone_hours, record),
                                           StationLayout::harmonic);
  if (!listed_already) store.list_record = record;
  const StoreOutcome stored =
      store_station(lock, store, {location::import_write_file, location::import_append_list});
  // The data file is in place; a list that could not take its record is still a failure.
  if (stored.list_failure) throw *stored.list_failure;
  outcome.record_added = !listed_already;

  // Constituents outside the 37 are left out; the largest are named so that the user can
  // judge what that costs.
  auto left_out = constituents_left_out(station);
  if (!left_out.empty()) {
    std::sort(left_out.begin(), left_out.end(),
              [](const auto& a, const auto& b) { return a.amplitude > b.amplitude; });
    std::string note =
        "left out " + std::to_string(left_out.size()) + " constituent(s) outside the 37, largest";
    for (std::size_t i = 0; i < left_out.size() && i < 3; ++i)
      note += (i ? ", " : " ") + left_out[i].name + " " + fixed(left_out[i].amplitude, 3);
    outcome.notes.push_back(note);
  }
  return outcome;
}
