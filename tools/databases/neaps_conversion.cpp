/*
 * Turns stations of the tide database into the records, facts and names that an import and a
 * listing use. neaps_datum chooses the level that heights are referred to, and the facts, the
 * datum levels and the reference record all ask it, so they agree. A reference station is
 * converted with its constituents, a subordinate one with its offsets, and the refusal functions
 * tell beforehand which stations lack what their conversion needs. The naming functions take the
 * whole station list at once, because a name grows only where it collides with another.
 */
#include "tools/databases/neaps_conversion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "common/cp437.h"
#include "common/lower_case.h"
#include "harmonic/constituent_table.h"
#include "prediction/station_ranking.h"
#include "prediction/subordinate_derivation.h"
#include "tools/databases/database_lookup.h"
#include "tools/databases/fixed_decimals.h"
#include "tools/databases/record_names.h"
#include "tools/databases/station_conversion.h"
#include "tools/databases/subordinate_plan.h"

namespace {

// Upper case without brackets: "(MK)3" and "mk3" both give "MK3".
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '(' && c != ')') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Spellings of the database that folding alone does not bring to one of the 37, by the
// constituent's name in this system.
struct Spelling {
  // The database spelling must stand here in folded form, upper case without brackets, because it
  // is compared with a folded key; ours is folded before use.
  std::string_view database, ours;
};
constexpr Spelling other_spellings[] = {
    {"LAMBDA2", "Lmbda2"},
    {"LAM2", "Lmbda2"},
    {"LDA2", "Lmbda2"},
    {"RHO", "Rho1"},
    // Kartverket's annual and solar diurnal terms, the only Sa and S1 its stations carry.
    {"SA_KV", "Sa"},
    {"S1_KV", "S1"}};

// Minutes as the subordinate import's hours x 100 + minutes, the sign applying to both.
int hours_and_minutes(double minutes) {
  // The absolute value is rounded and split, and the sign is put back last: -95 gives 95, then 1 x
  // 100 + 35 = 135, then -135. Rounding comes before the split, so 59.6 minutes becomes 100 and
  // not 60.
  const long whole = std::lround(std::fabs(minutes));
  const int value = static_cast<int>(whole / 60 * 100 + whole % 60);
  return minutes < 0 ? -value : value;
}

int direction_or_none(const std::optional<double>& direction_deg) {
  // 361 lies outside the compass and marks a direction that is absent or out of range. The
  // remainder below brings 360, and 359.7 once rounded, to 0.
  if (!direction_deg || *direction_deg < 0 || *direction_deg > 360) return 361;
  return static_cast<int>(std::lround(*direction_deg)) % 360;
}

std::string fixed_text(double value, int decimals) { return fixed(value, decimals); }

}  // namespace

std::optional<std::string> neaps_constituent_name(std::string_view name) {
  std::string key = folded(name);
  // The loop goes on after a hit, so a folded replacement must not itself be a later database
  // spelling in the table. "lambda2" becomes LAMBDA2, then LMBDA2, which no entry lists.
  for (const Spelling& s : other_spellings)
    if (key == s.database) key = folded(s.ours);
  // The two name tables run parallel: the match is found in constituent_names and the answer taken
  // from database_constituent_names at the same index, so both must keep one order.
  for (int k = 0; k < constituent_count; ++k)
    if (folded(constituent_names[k]) == key) return std::string(database_constituent_names[k]);
  return std::nullopt;
}

NeapsDatum neaps_datum(const NeapsStation& station) {
  const auto msl = station.datums.find("MSL");
  const double mean_sea_level = msl == station.datums.end() ? 0.0 : msl->second;
  // Z0 is a difference of two levels, so a datum is usable only when the station gives both it and
  // MSL: MSL at 1.5 and MLLW at 0.25 give a Z0 of 1.25.
  auto referred_to = [&](const std::string& name) -> std::optional<NeapsDatum> {
    const auto found = station.datums.find(name);
    if (found == station.datums.end() || msl == station.datums.end()) return std::nullopt;
    return NeapsDatum{name, mean_sea_level - found->second};
  };
  if (!station.chart_datum.empty() && station.chart_datum != "STND")
    if (auto chosen = referred_to(station.chart_datum)) return *chosen;
  // Also tried when a chart datum is named but its level, or that of MSL, is not given.
  if (auto chosen = referred_to("MLLW")) return *chosen;
  return NeapsDatum{"MSL", 0.0};
}

std::map<std::string, double> neaps_datum_levels(const NeapsStation& station) {
  static const std::set<std::string, std::less<>> not_levels = {"GT",  "MN",  "DHQ",       "DLQ",
                                                                "HWI", "LWI", "CRD_OFFSET"};
  std::map<std::string, double> levels;
  const auto base = station.datums.find(neaps_datum(station).name);
  // Without an MSL level neaps_datum answers "MSL", which is then not found here, so the map stays
  // empty.
  if (station.current || base == station.datums.end()) return levels;
  for (const auto& [name, metres] : station.datums)
    if (!not_levels.contains(name))  // + 0.0 makes a rounded -0 a 0
      levels[name] = std::round((metres - base->second) * 1000) / 1000 + 0.0;
  return levels;
}

NeapsFacts neaps_facts(const NeapsStation& station) {
  NeapsFacts facts;
  facts.source_id = station.id;
  facts.source = station.source_name;
  facts.time_zone = station.time_zone;
  facts.latitude_deg = station.latitude_deg;
  facts.longitude_deg = station.longitude_deg;
  if (!station.current) facts.datum = neaps_datum(station).name;
  facts.license = station.license_type;
  facts.license_url = station.license_url;
  facts.attribution = station.attribution;
  facts.commercial_use = station.commercial_use;
  if (station.offsets) {
    const NeapsOffsets& o = *station.offsets;
    // For a current the high fields carry the flood and the low fields the ebb, as in
    // neaps_subordinate.
    if (station.current) {
      facts.differences = "flood " + fixed_text(o.high_minutes, 0) + " min x" +
                          fixed_text(o.flood_speed_ratio, 3) + ", ebb " +
                          fixed_text(o.low_minutes, 0) + " min x" +
                          fixed_text(o.ebb_speed_ratio, 3) + " from " + o.reference;
    } else {
      // The same two numbers are factors or additions depending on height_ratio, so the text has
      // to say which: "x" before a factor, "+" before a height in metres.
      const std::string how = o.height_ratio ? " x" : " +";
      facts.differences = "high " + fixed_text(o.high_minutes, 0) + " min" + how +
                          fixed_text(o.height_high, 3) + ", low " + fixed_text(o.low_minutes, 0) +
                          " min" + how + fixed_text(o.height_low, 3) + " from " + o.reference;
    }
  }
  return facts;
}

std::string neaps_full_name(const NeapsStation& station) {
  std::string name = station.name;
  // A region or country that the name already carries after a comma is not added again, so
  // "Aberdeen, WA" with region WA does not become "Aberdeen, WA, WA".
  for (const std::string* part : {&station.region, &station.country})
    if (!part->empty() && name.find(", " + *part) == std::string::npos) name += ", " + *part;
  return name;
}

namespace {

// The short form of an id for a list name: a TICON-4 id's gauge code (its tokens are name,
// code, country and provider), else what follows the source's prefix.
std::string short_id(const std::string& id) {
  // Without a slash, find gives npos, and npos + 1 wraps to 0, so the whole id is kept.
  const std::string after = id.substr(id.find('/') + 1);
  if (id.starts_with("ticon/")) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while (true) {
      const std::size_t dash = after.find('-', at);
      tokens.push_back(after.substr(at, dash == std::string::npos ? dash : dash - at));
      if (dash == std::string::npos) break;
      at = dash + 1;
    }
    // Counting from the end keeps the code right when the name itself contains dashes:
    // a-b-crms0119-usa-x has five tokens, and the third from the end is crms0119. With fewer than
    // four tokens the rest of the id is returned whole.
    if (tokens.size() >= 4) return tokens[tokens.size() - 3];
  }
  return after;
}

// `name` shortened to leave room for " (mark)" and the mark added.
std::string with_mark(const std::string& name, const std::string& mark) {
  const std::string tail = " (" + mark + ")";
  // The mark is what tells the stations apart, so the name gives way to it: " (crms0119)" takes 11
  // of the 40 and leaves 29 for the name.
  constexpr std::size_t width = 40;
  // No room is left for any of the name here; the bracketed mark stands alone, without its leading
  // space, and is itself shortened.
  if (tail.size() >= width) return cp437_to_utf8(record_station_name(tail.substr(1)));
  // Abbreviated (and at last cut) to leave room for the mark.
  return cp437_to_utf8(record_station_name(name, width - tail.size())) + tail;
}

}  // namespace

std::vector<std::string> neaps_list_names(const std::vector<NeapsStation>& stations,
                                          const std::set<std::string>& taken) {
  // The steps build on each other: the marked forms of steps 3 and 4 also start from the name with
  // its region and country.
  auto form = [](const NeapsStation& s, int step) -> std::string {
    std::string text = s.name;
    if (step >= 1 && !s.region.empty()) text += ", " + s.region;
    if (step >= 2 && !s.country.empty()) text += ", " + s.country;
    if (step == 3) return with_mark(text, short_id(s.id));
    if (step >= 4) return with_mark(text, s.id.substr(s.id.find('/') + 1));
    return cp437_to_utf8(record_station_name(text));
  };
  std::vector<std::string> names(stations.size());
  std::vector<int> steps(stations.size(), 0);
  for (std::size_t i = 0; i < stations.size(); ++i) names[i] = form(stations[i], 0);
  constexpr int last_step = 4;
  // Each round moves a colliding station on by at least one step, so four rounds are enough to
  // reach the last one. Two stations "Aberdeen" with regions WA and Scotland both move to step 1
  // in the first round; the second finds them different and the loop ends.
  for (int round = 0; round < last_step; ++round) {
    // Counted before the round changes a name, so every station of an alike group moves on, not
    // all but one. Comparing folded names treats spellings as alike even where their text differs.
    std::map<std::string, int> count;
    for (const std::string& name : names) ++count[folded_name(name)];
    bool changed = false;
    for (std::size_t i = 0; i < stations.size(); ++i) {
      const std::string folded = folded_name(names[i]);
      // A name found in taken moves on even when no other station here shares it. A station at the
      // last step keeps its name whatever it collides with.
      if ((count[folded] > 1 || taken.count(folded) > 0) && steps[i] < last_step) {
        // A step that adds nothing (no region) is passed over.
        const std::string before = names[i];
        while (steps[i] < last_step && names[i] == before) names[i] = form(stations[i], ++steps[i]);
        changed = true;
      }
    }
    if (!changed) break;
  }
  return names;
}

std::vector<std::string> neaps_display_names(const std::vector<NeapsStation>& stations) {
  std::vector<std::string> names(stations.size());
  auto with_country = [](const NeapsStation& s) {
    return s.country.empty() ? s.name : s.name + ", " + s.country;
  };
  // A station without a region gets its earlier form again, so this step leaves it as it was and
  // the id has to tell it apart.
  auto with_region = [&](const NeapsStation& s) {
    return s.region.empty() ? with_country(s) : s.name + ", " + s.region + ", " + s.country;
  };
  auto with_id = [&](const NeapsStation& s) { return with_region(s) + " [" + s.id + "]"; };
  // Each step applies only to the names that still read the same as another's.
  std::map<std::string, int> count;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    names[i] = stations[i].name;
    ++count[lower_case(names[i])];
  }
  auto refine = [&](auto make) {
    std::map<std::string, int> next;
    for (std::size_t i = 0; i < stations.size(); ++i) {
      // count still describes the names before this step, so each member of an alike group is
      // remade; next gathers the new names for the following step.
      if (count[lower_case(names[i])] > 1) names[i] = make(stations[i]);
      ++next[lower_case(names[i])];
    }
    count = next;
  };
  // The order matters, as each step works on the counts left by the one before: two names in
  // different countries are settled here, two in the same country go on to the region.
  refine(with_country);
  refine(with_region);
  refine(with_id);
  return names;
}

std::size_t find_neaps_station(const std::vector<NeapsStation>& stations,
                               const std::vector<std::string>& display_names,
                               const std::string& wanted) {
  const std::string key = lower_case(wanted);
  // An exact id or display name wins before the word search, so a name that is also part of longer
  // ones can still be chosen. display_names must be parallel to stations.
  for (std::size_t i = 0; i < stations.size(); ++i)
    if (lower_case(stations[i].id) == key || lower_case(display_names[i]) == key) return i;
  std::vector<std::string> words;
  std::string word;
  // The added space closes the last word, which would otherwise never be stored.
  for (char c : key + " ") {
    if (c == ' ' || c == ',' || c == '(' || c == ')') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  std::vector<std::size_t> matching, references;
  // Text with no words in it, such as a lone comma, skips the search and ends in the error that
  // nothing matches; without this test every station would match.
  for (std::size_t i = 0; i < stations.size() && !words.empty(); ++i) {
    const NeapsStation& s = stations[i];
    const std::string haystack =
        lower_case(display_names[i] + " " + s.region + " " + s.country + " " + s.id);
    bool all = true;
    // Words are looked for as parts of the text, so "port" also finds "Newport".
    for (const auto& w : words) all = all && haystack.find(w) != std::string::npos;
    if (!all) continue;
    matching.push_back(i);
    if (!s.subordinate) references.push_back(i);
  }
  // A single matching reference station is taken even when subordinate stations match as well; a
  // single subordinate is taken only when nothing else matches.
  if (references.size() == 1) return references.front();
  if (matching.size() == 1) return matching.front();
  if (matching.empty())
    throw ImportError("no station of the tide database matches \"" + wanted + "\"");
  // With two or more references matching, only they are offered; the subordinate stations are
  // listed when no reference matches.
  const auto& candidates = references.empty() ? matching : references;
  std::string lines;
  for (std::size_t n = 0; n < candidates.size(); ++n) {
    // Stops a broad search from printing every match; the closing line gives the number left out.
    if (n == static_cast<std::size_t>(shown_candidates)) {
      lines += "  ... and " + std::to_string(candidates.size() - n) + " more\n";
      break;
    }
    const NeapsStation& s = stations[candidates[n]];
    lines += "  " + s.id + "  " + display_names[candidates[n]] + "\n";
  }
  throw ImportError(std::to_string(candidates.size()) +
                    (references.empty() ? " stations" : " reference stations") + " match \"" +
                    wanted + "\"; name one exactly or by its id:\n" + lines);
}

std::optional<std::string> neaps_import_refusal(const NeapsStation& station,
                                                const NeapsStation* reference) {
  // This must come first: it makes sure that a subordinate station has offsets, which
  // neaps_subordinate below reads without a test.
  if (auto refusal = neaps_refusal(station, reference)) return refusal;
  if (!station.subordinate) return std::nullopt;
  // The record is built only to have its time differences judged and is then dropped.
  if (const auto reason = far_apart_time_differences(neaps_subordinate(station, station.name)))
    return station.name + " (" + station.id + "): " + *reason;
  return std::nullopt;
}

std::optional<std::string> neaps_refusal(const NeapsStation& station,
                                         const NeapsStation* reference) {
  // A reference station is judged by its own constituents alone, so the reference pointer may be
  // null for it.
  if (!station.subordinate) {
    if (station.constituents.empty())
      return station.name + " (" + station.id +
             "): the database gives it no harmonic constituents and no reference station";
    return std::nullopt;
  }
  // A null reference means that the caller did not find the station the offsets refer to.
  if (!station.offsets || !reference)
    return station.name + " (" + station.id + "): its reference station is not in the database";
  if (reference->constituents.empty())
    return station.name + " (" + station.id + "): its reference station " + reference->id +
           " has no harmonic constituents";
  return std::nullopt;
}

DatabaseProvenance neaps_provenance(const NeapsStation& station) {
  DatabaseProvenance provenance;
  provenance.database = std::string("@neaps/tide-database ") + neaps_database_version;
  // This is the source's name with the source's own id, for reading; provenance.id below is the
  // database's id, the one find_neaps_station matches.
  provenance.station_id = station.source_name + " " + station.source_id;
  provenance.record_source = station.source_name;
  // The licence type comes first, and the other two parts are added only where they apply: a
  // licence that allows commercial use and has no address is stored as its type alone.
  provenance.restriction = station.license_type +
                           (station.commercial_use ? "" : ", not for commercial use") +
                           (station.license_url.empty() ? "" : " (" + station.license_url + ")");
  provenance.id = station.id;
  provenance.attribution = station.attribution;
  if (station.offsets) provenance.reference_id = station.offsets->reference;
  return provenance;
}

DatabaseStation neaps_reference_station(const NeapsStation& station, const std::string& name) {
  DatabaseStation out;
  out.name_utf8 = name;
  out.provenance = neaps_provenance(station);
  out.latitude_deg = station.latitude_deg;
  out.longitude_deg = station.longitude_deg;
  out.time_zone = station.time_zone;
  out.zone_offset_hours = 0;  // Greenwich phases
  // metric_factor compares with these exact words: "knots" is scaled, while "meters" falls through
  // to a factor of 1.
  out.level_units = station.current ? "knots" : "meters";
  if (station.current) {
    // For a current the offset is the mean flow in knots instead of a height, and 0 where the
    // database gives none.
    out.datum_offset = station.mean_flow.value_or(0);
    out.datum_name = "Unknown";
    out.flood_direction_deg = direction_or_none(station.flood_direction_deg);
    out.ebb_direction_deg = direction_or_none(station.ebb_direction_deg);
  } else {
    const NeapsDatum datum = neaps_datum(station);
    out.datum_offset = datum.z0;
    out.datum_name = datum.name;
    out.datum_levels = neaps_datum_levels(station);
  }
  // Worked out once, on the first call, and shared by later ones. The lookup below needs the
  // speeds in the order of database_constituent_names.
  static const std::array<double, constituent_count> our_speeds =
      constituent_speeds_at_speed_epoch();
  for (const NeapsConstituent& c : station.constituents) {
    DatabaseConstituent d;
    const auto ours = neaps_constituent_name(c.name);
    // A constituent outside the 37 keeps the database's name and speed.
    d.name = ours.value_or(c.name);
    d.amplitude = c.amplitude;
    // Greenwich phases as the database gives them, M3's too. Its predictor counts M3's
    // argument half a turn from Schureman's 3T - 3s + 3h, but the phases it is given are
    // not: at NOAA's stations they are NOAA's own (San Francisco's 37.6 degrees in both
    // databases), and at the 21 TICON-4 gauges within 3 km of a NOAA gauge (both M3 over
    // 4 mm) 16 phases agree with NOAA's within 45 degrees and one is half a turn off.
    // Mayport from the database, turned half a turn, missed NOAA's published six-minute
    // heights by 12 mm RMS, all of it M3.
    d.epoch_deg = c.phase_deg;
    d.speed_deg_per_hour = c.speed_deg_per_hour;
    if (ours) {
      // The speed velmar's derivations use for the constituent (the database's own speed
      // differs from it by less than 1e-6 degrees per hour), so that k' = G + speed x L
      // holds for the stored epoch also where the predictor knows no speed (SA_KV, S1_KV).
      const auto at =
          std::find(database_constituent_names.begin(), database_constituent_names.end(), *ours);
      // The search cannot fail, since ours was itself taken from this table, so the index is in
      // range.
      d.speed_deg_per_hour =
          our_speeds[static_cast<std::size_t>(at - database_constituent_names.begin())];
    }
    out.constituents.push_back(d);
  }
  return out;
}

DatabaseSubordinate neaps_subordinate(const NeapsStation& station, const std::string& name) {
  DatabaseSubordinate out;
  out.name_utf8 = name;
  out.provenance = neaps_provenance(station);
  out.latitude_deg = station.latitude_deg;
  out.longitude_deg = station.longitude_deg;
  out.time_zone = station.time_zone;
  out.level_units = station.current ? "knots" : "meters";
  // The station must have offsets: neaps_refusal has to have returned nothing for it before this
  // is called.
  const NeapsOffsets& o = *station.offsets;
  // From minutes to the import's form: 75 becomes 115, that is 1 hour 15.
  out.high_time_add = hours_and_minutes(o.high_minutes);
  out.low_time_add = hours_and_minutes(o.low_minutes);
  if (station.current) {
    out.high_level_multiply = o.flood_speed_ratio;
    out.low_level_multiply = o.ebb_speed_ratio;
    out.flood_direction_deg = direction_or_none(station.flood_direction_deg);
    out.ebb_direction_deg = direction_or_none(station.ebb_direction_deg);
    // A slack difference of 0 minutes is a real value, so these flags record whether one was
    // given; the times below read 0 in both cases.
    out.flood_begins_given = o.slack_before_flood_minutes.has_value();
    out.ebb_begins_given = o.slack_before_ebb_minutes.has_value();
    out.flood_begins = hours_and_minutes(o.slack_before_flood_minutes.value_or(0));
    out.ebb_begins = hours_and_minutes(o.slack_before_ebb_minutes.value_or(0));
  } else if (o.height_ratio) {
    // Only the factors are set here and only the additions in the other branch; the pair that does
    // not apply keeps the record's defaults.
    out.high_level_multiply = o.height_high;
    out.low_level_multiply = o.height_low;
  } else {
    out.high_level_add = o.height_high;
    out.low_level_add = o.height_low;
  }
  return out;
}
