#include "tools/velimport/station_import.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "common/cp437.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/locations.h"
#include "common/lower_case.h"
#include "common/station_store.h"
#include "harmonic/constituent_catalogue.h"
#include "stationfiles/station_file.h"
#include "stationfiles/station_list.h"
#include "stationfiles/station_record.h"
#include "tools/databases/imported_facts.h"
#include "tools/databases/station_conversion.h"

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

ImportTarget choose_import_target(const StoreLock& /*held*/, const std::string& name_and_position,
                                  int station_kind, const std::string& station_name_utf8,
                                  const std::optional<std::string>& as_name) {
  ImportTarget target;
  const std::string extension(data_file_extension(station_kind_of(station_kind)));
  // The list is read record by record; only what the choice needs is kept: the first
  // listed owner of each file name this import could take, the file of this station's
  // first listing, and this station's titles.
  const std::string base = file_name_base(station_name_utf8);
  auto could_take = [&](const std::string& file_name) {
    const std::string name = lower_case(file_name);
    if (as_name) return name == lower_case(*as_name + extension);
    if (!name.ends_with(lower_case(extension))) return false;
    const std::string stem = name.substr(0, name.size() - extension.size());
    if (stem == lower_case(base)) return true;
    // base, or its first letters and a number n >= 2 (the base may end in digits itself).
    const std::size_t run = stem.size() - (stem.find_last_not_of("0123456789") + 1);
    for (std::size_t d = 1; d <= std::min<std::size_t>(run, 7); ++d) {
      const std::string number = stem.substr(stem.size() - d);
      if (number[0] != '0' && stem == lower_case(file_name_candidate(base, std::stoi(number))))
        return true;
    }
    return false;
  };
  std::map<std::string, std::string> owners;  // lower-case file name -> name and position
  std::optional<std::string> earlier_file;    // this station's file when listed before
  std::set<std::string> own_titles;
  for_each_station_title(location::import_list_read, [&](const std::string& title) {
    ListedStation l = listed_station_of(title);
    if (could_take(l.file_name)) owners.emplace(lower_case(l.file_name), l.name_and_position);
    if (l.name_and_position == name_and_position) {
      if (!earlier_file && lower_case(l.file_name).ends_with(lower_case(extension)))
        earlier_file = l.file_name;
      own_titles.insert(title);
    }
  });
  auto owner_of = [&](const std::string& file_name) -> const std::string* {
    const auto found = owners.find(lower_case(file_name));
    return found == owners.end() ? nullptr : &found->second;
  };

  if (as_name) {
    if (!is_valid_data_file_name(*as_name))
      throw ImportError("--as " + *as_name +
                        ": a data file name is 1 to 8 letters, digits, _ or - (no extension)");
    target.file_name = *as_name + extension;
    const std::string* owner = owner_of(target.file_name);
    // Replacing another station's data would leave its list entry pointing at the wrong
    // constants; a file nobody listed may be someone's work. Only the same station's
    // file is replaced.
    if (owner && *owner != name_and_position)
      throw ImportError(target.file_name + " already holds another station (" +
                        trimmed_utf8(*owner) + "); choose another --as name");
    if (!owner && find_existing_file(target.file_name) &&
        !file_holds_station(target.file_name, name_and_position))
      throw ImportError(target.file_name +
                        " exists and is not in STALIST.T&C; choose another --as name");
  } else {
    // The same station imported before keeps its file name.
    if (earlier_file) target.file_name = *earlier_file;
    for (int n = 1; target.file_name.empty(); ++n) {
      const std::string candidate = file_name_candidate(base, n) + extension;
      if (!owner_of(candidate) &&
          (!find_existing_file(candidate) || file_holds_station(candidate, name_and_position)))
        target.file_name = candidate;
    }
  }

  target.record = station_record_template();
  target.record.replace(record_name_first - 1, name_and_position.size(), name_and_position);
  set_record_file_name(target.record, target.file_name);
  const std::string title = station_title_of(target.record);
  target.listed_already = own_titles.contains(title);
  return target;
}

bool store_imported_station(const StoreLock& lock, const ImportTarget& target,
                            const StationConstants& station, StationLayout layout,
                            const StationFacts& facts) {
  StationStore store;
  store.data_file_name = target.file_name;
  store.data_bytes = station_file_contents_with_facts(station, layout, facts);
  if (!target.listed_already) store.list_record = target.record;
  const StoreOutcome stored =
      store_station(lock, store, {location::import_write_file, location::import_append_list});
  // The data file is in place; a list that could not take its record is still a failure.
  if (stored.list_failure) throw *stored.list_failure;
  return !target.listed_already;
}

ImportOutcome import_station(const DatabaseStation& station,
                             const std::optional<std::string>& as_name, bool metric) {
  const auto kind = station_kind_of_units(station.level_units);
  if (!kind)
    throw ImportError(station.name_utf8 + " (" +
                      (station.provenance.id.empty() ? "#" + std::to_string(station.record_number)
                                                     : station.provenance.id) +
                      "): its units \"" + station.level_units +
                      "\" are none of feet, meters, knots and knots^2");
  ImportOutcome outcome;
  const double local_zone_hours =
      import_zone_hours(station.time_zone, station.zone_offset_hours, outcome.notes);
  // The list is read, the name chosen and the station stored under the directory's lock:
  // a second import running meanwhile cannot take the same name or lose a record.
  const StoreLock lock = lock_station_directory(".", location::import_write_file);
  const ImportTarget target = choose_import_target(lock, record_name_and_position(station), *kind,
                                                   station.name_utf8, as_name);
  outcome.file_name = target.file_name;
  outcome.record = target.record;
  outcome.local_zone_hours = local_zone_hours;
  outcome.record_added = store_imported_station(
      lock, target, imported_constants(station, local_zone_hours, target.record, metric),
      StationLayout::harmonic, reference_station_facts(station, local_zone_hours, metric));

  // Constituents outside the 37 are kept in the facts (veltide predicts with them, velmar
  // and velcon with the 37); the largest are named, and any the constituent catalogue cannot
  // define is said to be left out.
  auto beyond = constituents_left_out(station);
  std::vector<std::string> undefined;
  std::erase_if(beyond, [&undefined](const DatabaseConstituent& c) {
    if (find_catalogue_constituent(c.name)) return false;
    undefined.push_back(c.name);
    return true;
  });
  if (!beyond.empty()) {
    std::sort(beyond.begin(), beyond.end(),
              [](const auto& a, const auto& b) { return a.amplitude > b.amplitude; });
    std::string note = "kept " + std::to_string(beyond.size()) +
                       " constituent(s) beyond the 37 in the facts (for veltide), largest";
    for (std::size_t i = 0; i < beyond.size() && i < 3; ++i)
      note += (i ? ", " : " ") + beyond[i].name + " " + fixed(beyond[i].amplitude, 3);
    outcome.notes.push_back(note);
  }
  if (!undefined.empty()) {
    std::string note = "no definition of";
    for (std::size_t i = 0; i < undefined.size(); ++i) note += (i ? ", " : " ") + undefined[i];
    outcome.notes.push_back(note + " in the constituent catalogue: left out of the predictions");
  }
  return outcome;
}
