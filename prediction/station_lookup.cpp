#include "prediction/station_lookup.h"

#include <optional>

#include "common/cp437.h"
#include "common/file_system.h"
#include "common/lower_case.h"
#include "prediction/station_kind.h"
#include "prediction/station_ranking.h"
#include "stationfiles/station_list.h"
#include "stationfiles/station_record.h"

namespace {

std::string without_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Empty text counts as blank too, since nothing but a non-blank character makes this false.
bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string::npos; }

// The read-back value starts at record position 2, so position p is index p - 2 of it.
ListedStation listed_station_of(const std::string& title) {
  ListedStation station;
  station.title = title;
  station.name = without_trailing_blanks(title.substr(0, record_name_width));
  // Record position 66 is index 64. A title that ends before it leaves the file name empty, and
  // the size test keeps substr from throwing.
  constexpr std::size_t file_name_index = record_file_name_first - 2;
  if (title.size() > file_name_index)
    station.file_name =
        without_trailing_blanks(title.substr(file_name_index, record_file_name_width));
  return station;
}

// The files NAME.TID and NAME.CUR that exist, in that order, as the directory names them.
std::vector<std::string> files_of_either_kind(std::string_view answer) {
  std::vector<std::string> files;
  for (const StationKind kind : {StationKind::tide, StationKind::current}) {
    const std::string typed = std::string(answer) + std::string(data_file_extension(kind));
    if (const std::optional<std::string> existing = find_existing_file(typed))
      files.push_back(utf8_to_cp437(*existing));
  }
  return files;
}

}  // namespace

StationCandidate listed_candidate(const ListedStation& station) {
  StationCandidate candidate;
  candidate.name = cp437_to_utf8(station.name);
  // The list holds no kind: a current's data file ends in .CUR. A listed station is ranked
  // as a reference station, the list not saying which were derived.
  candidate.current = lower_case(station.file_name)
                          .ends_with(lower_case(data_file_extension(StationKind::current)));
  return candidate;
}

bool name_holds(std::string_view name_cp437, std::string_view part_cp437) {
  // Without this an empty part would be found in every name, and an empty answer would match the
  // whole list.
  if (is_blank(part_cp437)) return false;
  return lower_case(name_cp437).find(lower_case(part_cp437)) != std::string::npos;
}

StationLookup look_up_station(std::string_view answer_cp437, int location) {
  StationLookup lookup;
  if (!answer_cp437.empty() && answer_cp437.find('.') == std::string_view::npos) {
    lookup.file_names = files_of_either_kind(answer_cp437);
    if (lookup.file_names.size() == 1) {
      lookup.outcome = StationAnswer::one_file;
      return lookup;
    }
    if (lookup.file_names.size() == 2) {
      lookup.outcome = StationAnswer::both_files;
      // The records that list the two files, so that the prompt can show which station each
      // one is.
      lookup.list_found = for_each_station_title(location, [&lookup](const std::string& title) {
        ListedStation station = listed_station_of(title);
        for (const std::string& file : lookup.file_names)
          if (lower_case(station.file_name) == lower_case(file)) {
            lookup.listed.push_back(std::move(station));
            return;
          }
      });
      return lookup;
    }
  }
  // Every listed station is a candidate; the ranking keeps those that answer, best first.
  std::vector<ListedStation> listed;
  std::vector<StationCandidate> candidates;
  lookup.list_found = for_each_station_title(location, [&](const std::string& title) {
    ListedStation station = listed_station_of(title);
    candidates.push_back(listed_candidate(station));
    listed.push_back(std::move(station));
  });
  const std::string answer_utf8 = cp437_to_utf8(answer_cp437);
  for (const RankedCandidate& r : rank_candidates(answer_utf8, candidates))
    lookup.listed.push_back(listed[r.index]);
  if (lookup.listed.size() == 1 && !lookup.listed.front().file_name.empty()) {
    // A part of one listed station's name loads it, as its file name would.
    lookup.outcome = StationAnswer::one_file;
    lookup.file_names = {lookup.listed.front().file_name};
  } else if (!lookup.listed.empty()) {
    lookup.outcome = StationAnswer::listed_names;
  }
  return lookup;
}

std::vector<std::string> shown_station_rows(const StationLookup& lookup) {
  std::vector<std::string> rows;
  if (lookup.outcome == StationAnswer::listed_names) {
    for (const ListedStation& station : lookup.listed) rows.push_back(station.title);
  } else if (lookup.outcome == StationAnswer::both_files) {
    for (const std::string& file : lookup.file_names) {
      // The blanks fill the columns before the file name, so a bare file name lines up with those
      // of full records.
      std::string row(record_file_name_first - 2, ' ');
      row += file;
      for (const ListedStation& station : lookup.listed)
        if (lower_case(station.file_name) == lower_case(file)) {
          row = station.title;
          // When several records list the same file, the first in list order supplies the row.
          break;
        }
      rows.push_back(row);
    }
  }
  return rows;
}
