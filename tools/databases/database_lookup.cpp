#include "tools/databases/database_lookup.h"

#include <algorithm>

#include "common/lower_case.h"
#include "tools/databases/record_names.h"

namespace {

std::string candidate_lines(const std::vector<const StationSummary*>& candidates, int most) {
  std::string lines;
  int shown = 0;
  for (const auto* c : candidates) {
    if (shown++ == most) {
      lines += "  ... and " + std::to_string(candidates.size() - static_cast<std::size_t>(most)) +
               " more\n";
      break;
    }
    lines += "  #" + std::to_string(c->record_number) + "  " + c->name_utf8 + "\n";
  }
  return lines;
}

}  // namespace

StationSummary find_station(const std::vector<StationSummary>& stations, const std::string& wanted,
                            int shown) {
  if (wanted.size() > 1 && wanted.front() == '#') {
    const std::string digits = wanted.substr(1);
    const bool numeric = digits.find_first_not_of("0123456789") == std::string::npos;
    if (numeric && digits.size() < 9) {
      const int record = std::stoi(digits);
      for (const auto& s : stations)
        if (s.record_number == record) return s;
    }
    throw ImportError("no station has record number " + wanted);
  }
  const std::string key = lower_case(wanted);
  std::vector<const StationSummary*> containing, references_containing;
  const StationSummary* exact = nullptr;
  for (const auto& s : stations) {
    const std::string name = lower_case(s.name_utf8);
    // An exact name of a reference station wins over a subordinate's of the same name.
    if (name == key && (!exact || (exact->subordinate && !s.subordinate))) exact = &s;
    if (!key.empty() && name.find(key) != std::string::npos) {
      containing.push_back(&s);
      if (!s.subordinate) references_containing.push_back(&s);
    }
  }
  if (exact) return *exact;
  // A part that names one reference station means it, as it did before subordinate
  // stations could be imported ("seattle" is Seattle, not also the subordinate stations
  // near it); otherwise the part must name one station of either kind.
  if (references_containing.size() == 1) return *references_containing.front();
  if (containing.size() == 1) return *containing.front();
  if (containing.empty()) throw ImportError("no station's name contains \"" + wanted + "\"");
  const auto& candidates = references_containing.empty() ? containing : references_containing;
  throw ImportError(std::to_string(candidates.size()) +
                    (references_containing.empty() ? " stations" : " reference stations") +
                    " match \"" + wanted +
                    "\"; name one exactly, by a longer part of its name or by its '#record':\n" +
                    candidate_lines(candidates, shown));
}

std::map<int, std::string> record_name_suffixes(const std::vector<StationSummary>& stations) {
  // Reference stations first, then by record number: the first of stations that share a
  // record keeps the plain name (as it was imported before), the others get their number.
  std::vector<const StationSummary*> order;
  for (const auto& s : stations) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto* a, const auto* b) { return !a->subordinate && b->subordinate; });
  std::map<std::string, int> first_holder;
  std::map<int, std::string> suffixes;
  for (const auto* s : order) {
    DatabaseStation key;
    key.name_utf8 = s->name_utf8;
    key.latitude_deg = s->latitude_deg;
    key.longitude_deg = s->longitude_deg;
    const std::string name_and_position = record_name_and_position(key);
    if (!first_holder.emplace(name_and_position, s->record_number).second)
      suffixes[s->record_number] = " #" + std::to_string(s->record_number);
  }
  return suffixes;
}
