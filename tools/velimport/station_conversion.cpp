/*
 * Turns a station as the tide database gives it into the fields of a station data file.
 * convert_station does the harmonic part: it slots the constituents into the fixed order of 37 and
 * moves their epochs to the local standard offset, which standard_offset_hours reads from the
 * system's zone data. The record text is built separately, the name being recoded to CP437 and
 * shortened before the position is added, because convert_station takes the finished record as an
 * argument. convert_to_metric is a later step on the converted constants. The functions share no
 * data, but the zone look-up changes the process's TZ for a moment.
 */
#include "tools/velimport/station_conversion.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/cp437.h"
#include "harmonic/angles.h"
#include "stationfiles/station_record.h"

// The position in this array is the index into the amplitude and minus_epoch arrays in
// convert_station, so reordering it would give constituents each other's constants. Names are
// compared exactly, capitals included.
const std::array<std::string_view, constituent_count> database_constituent_names = {
    "M2",  "S2",  "N2",   "K1", "M4",   "O1", "M6", "MK3",  "S4", "MN4", "NU2", "S6",   "MU2",
    "2N2", "OO1", "LDA2", "S1", "M1",   "J1", "MM", "SSA",  "SA", "MSF", "MF",  "RHO1", "Q1",
    "T2",  "R2",  "2Q1",  "P1", "2SM2", "M3", "L2", "2MK3", "K2", "M8",  "MS4"};

// The match is exact, so a spelling such as "metres" or "Feet" gives nothing, and import_station
// refuses the station.
std::optional<int> station_kind_of_units(std::string_view level_units) {
  if (level_units == "feet" || level_units == "meters") return 0;
  if (level_units == "knots") return 1;
  if (level_units == "knots^2") return 2;
  return std::nullopt;
}

// Whatever is not "meters" counts as ENGLISH, knots^2 included; the word alone therefore cannot
// tell feet from knots.
std::string units_word_of(std::string_view level_units) {
  return level_units == "meters" ? "METRIC" : "ENGLISH";
}

std::string kind_words(int station_kind) {
  switch (station_kind) {
    case 0:
      return "tide";
    case 1:
      return "current";
    default:
      return "hydraulic current";
  }
}

double local_epoch_deg(double epoch_deg, double speed_deg_per_hour, double local_zone_hours,
                       double epoch_zone_hours) {
  // The sum can fall outside the circle, hence the reduction. An epoch of 10 referred to UTC, at
  // 28.984 degrees an hour and a local offset of -8, gives 10 - 231.872 = -221.872, which reduces
  // to 138.128.
  return reduce_degrees(epoch_deg + speed_deg_per_hour * (local_zone_hours - epoch_zone_hours));
}

namespace {

// Restores the process's TZ setting when the offset look-up is done with it.
class ZoneSetting {
 public:
  // Copies the old value before setenv, which may invalidate the pointer getenv returned. tzset
  // then makes the C library take up the new zone. The environment belongs to the whole process,
  // so other threads see this zone too while the object lives.
  explicit ZoneSetting(const std::string& zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }
  // An unset TZ and an empty one mean different things to the C library, so a variable that was
  // not there is removed again rather than set to "".
  ~ZoneSetting() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would restore the setting a second time, possibly over a newer one.
  ZoneSetting(const ZoneSetting&) = delete;
  ZoneSetting& operator=(const ZoneSetting&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace

// The C library takes an unknown zone name for UTC without a word, so the zone file is
// looked for first.
bool system_has_zone(const std::string& zone) {
  // Keeps the look-up inside the zone directory: joining an absolute path with operator/ would
  // discard the base, and ".." could climb out of it.
  if (zone.empty() || zone.find("..") != std::string::npos || zone.front() == '/') return false;
  const char* dir = std::getenv("TZDIR");
  // An empty TZDIR is treated like one that is not set.
  const std::filesystem::path base = dir && *dir ? dir : "/usr/share/zoneinfo";
  std::error_code error;
  // Only a regular file counts, so a directory of zones such as "America" is no zone. With the
  // error_code overload a failed look-up answers false instead of throwing.
  return std::filesystem::is_regular_file(base / zone, error);
}

std::optional<double> standard_offset_hours(std::string_view time_zone, int year) {
  std::string zone(time_zone);
  // The colon is taken off for the file look-up and put back for TZ, where it marks the rest as a
  // zone name rather than a POSIX rule string.
  if (!zone.empty() && zone.front() == ':') zone.erase(0, 1);
  if (!system_has_zone(zone)) return std::nullopt;
  // Lives until the function returns, so the early return below restores TZ as well.
  ZoneSetting setting(":" + zone);
  // The smaller of the two offsets: daylight saving moves clocks forward in either
  // hemisphere, and the C library's daylight flag cannot be trusted for it (Europe/Dublin
  // calls its summer time standard and its winter time the saving, which would make Irish
  // standard time UTC+1).
  std::optional<double> smallest;
  for (int month : {1, 7}) {
    std::tm noon_utc{};
    noon_utc.tm_year = year - 1900;
    noon_utc.tm_mon = month - 1;
    noon_utc.tm_mday = 15;
    noon_utc.tm_hour = 12;
    // timegm reads the fields as UTC whatever TZ holds, so both instants are the same for every
    // zone; only localtime_r depends on the setting.
    const std::time_t instant = timegm(&noon_utc);
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
    // tm_gmtoff is in seconds east of Greenwich, and the division keeps fractions: 20700 s gives
    // 5.75 hours.
    const double hours = static_cast<double>(local.tm_gmtoff) / 3600.0;
    // Los Angeles gives -8 in January and -7 in July, so -8 is kept; Sydney gives 11 and 10, so
    // 10.
    if (!smallest || hours < *smallest) smallest = hours;
  }
  return smallest;
}

namespace {

// Abbreviations tried in turn, each group applied to whole words until the name fits:
// state and territory names by their postal codes, then the words of station names that
// the tide tables shorten.
struct Abbreviation {
  std::string_view word, abbreviation;
};
// The order of the groups matters: "Virgin Islands" must be tried as a state name before "Islands"
// is shortened by itself. Matching is case-sensitive, which is why "entrance" stands in both
// forms.
const std::vector<std::vector<Abbreviation>> abbreviation_groups = {{{"Alabama", "AL"},
                                                                     {"Alaska", "AK"},
                                                                     {"American Samoa", "AS"},
                                                                     {"California", "CA"},
                                                                     {"Connecticut", "CT"},
                                                                     {"Delaware", "DE"},
                                                                     {"District of Columbia", "DC"},
                                                                     {"Florida", "FL"},
                                                                     {"Georgia", "GA"},
                                                                     {"Guam", "GU"},
                                                                     {"Hawaii", "HI"},
                                                                     {"Louisiana", "LA"},
                                                                     {"Maine", "ME"},
                                                                     {"Maryland", "MD"},
                                                                     {"Massachusetts", "MA"},
                                                                     {"Mississippi", "MS"},
                                                                     {"New Hampshire", "NH"},
                                                                     {"New Jersey", "NJ"},
                                                                     {"New York", "NY"},
                                                                     {"North Carolina", "NC"},
                                                                     {"Oregon", "OR"},
                                                                     {"Pennsylvania", "PA"},
                                                                     {"Puerto Rico", "PR"},
                                                                     {"Rhode Island", "RI"},
                                                                     {"South Carolina", "SC"},
                                                                     {"Texas", "TX"},
                                                                     {"Virginia", "VA"},
                                                                     {"Virgin Islands", "VI"},
                                                                     {"Washington", "WA"}},
                                                                    {{"Current", "Cur."}},
                                                                    {{"Island", "I."},
                                                                     {"Islands", "Is."},
                                                                     {"Harbor", "Hbr."},
                                                                     {"entrance", "ent."},
                                                                     {"Entrance", "Ent."},
                                                                     {"River", "R."},
                                                                     {"Channel", "Chan."},
                                                                     {"Point", "Pt."},
                                                                     {"Bridge", "Br."},
                                                                     {"Passage", "Pass."},
                                                                     {"Sound", "Sd."},
                                                                     {"Depth", "D."}}};

// ASCII letters only, whatever the locale. Bytes above 0x7F, in CP437 or UTF-8, are no letters:
// they bound words in replace_whole_words and drop out of file names.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A match counts only with no letter on either side, so the rule for "Island" leaves "Islands"
// alone. Digits and punctuation do bound a word.
std::string replace_whole_words(std::string text, std::string_view word, std::string_view by) {
  std::size_t from = 0;
  while ((from = text.find(word, from)) != std::string::npos) {
    const std::size_t end = from + word.size();
    const bool starts_word = from == 0 || !is_letter(text[from - 1]);
    const bool ends_word = end == text.size() || !is_letter(text[end]);
    if (starts_word && ends_word) {
      text.replace(from, word.size(), by);
      // Continues behind the inserted text, so a replacement is never searched again and the loop
      // ends even if it contained the word.
      from += by.size();
    } else {
      from = end;
    }
  }
  return text;
}

// UTF-8 to CP437, one byte per character: "?" for a character CP437 lacks (and for a
// malformed sequence), an apostrophe for a quotation mark.
std::string record_text_of(std::string_view utf8) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Moves `at` past the character it decodes; the loop relies on that progress for malformed
    // input too.
    const std::optional<char32_t> code = decode_utf8(utf8, at);
    if (!code) {
      out += '?';
    } else if (*code == U'"') {
      // Tested before the table look-up, since CP437 has the quotation mark and would let it
      // through.
      out += '\'';
    } else if (*code < 0x20 || *code == 0x7F) {
      // Control characters become blanks, so a line break in a name cannot split the record.
      out += ' ';
    } else if (const auto byte = unicode_to_cp437(*code)) {
      out += static_cast<char>(*byte);
    } else {
      out += '?';
    }
  }
  return out;
}

constexpr std::size_t record_name_width = 40;

}  // namespace

std::string record_station_name(std::string_view name_utf8) {
  // Recoding comes first, so that size() below counts characters and a cut cannot fall inside a
  // UTF-8 sequence.
  std::string name = record_text_of(name_utf8);
  for (const auto& group : abbreviation_groups) {
    // The length is checked between groups, not between rules: a group once begun is applied
    // whole. "San Francisco, San Francisco Bay, California" has 44 characters; the state group
    // brings it to 36, and "Bay, CA" ends it with no later group tried.
    if (name.size() <= record_name_width) break;
    for (const auto& rule : group) name = replace_whole_words(name, rule.word, rule.abbreviation);
  }
  if (name.size() > record_name_width) {
    name.resize(record_name_width);
    while (!name.empty() && (name.back() == ' ' || name.back() == ',')) name.pop_back();
  }
  return name;
}

namespace {

// Degrees and minutes with tenths of one coordinate: "dd°mm.m'" with `degree_places` places
// of degrees (leading zeros, so that every place of the template holds a digit).
std::string degrees_and_minutes(double magnitude_deg, int degree_places) {
  // Rounding the whole angle once, before splitting it, lets the carry reach the degrees: 47.9999
  // gives 28800 tenths, thus 48°00.0' and not 47°60.0'. Likewise 47.6026 gives 28562, which is 47
  // degrees and 362 tenths, or 36.2'.
  const long tenths_of_minutes = std::lround(magnitude_deg * 600.0);
  const long degrees = tenths_of_minutes / 600;
  const long tenths = tenths_of_minutes % 600;
  std::string text = std::to_string(degrees);
  // The comparison guards the subtraction, which is unsigned and would wrap for a text longer than
  // the places asked for.
  text.insert(0, degree_places > static_cast<int>(text.size()) ? degree_places - text.size() : 0,
              '0');
  text += static_cast<char>(cp437_degree);
  const std::string minutes = std::to_string(tenths / 10);
  text += (minutes.size() < 2 ? "0" : "") + minutes + "." + std::to_string(tenths % 10) + "'";
  return text;
}

}  // namespace

std::string record_position(double latitude_deg, double longitude_deg) {
  // The hemisphere comes from the sign before rounding, and 0 counts as north or east. With two
  // and three places of degrees the text has 10 + 11 = 21 characters.
  return " " + degrees_and_minutes(std::fabs(latitude_deg), 2) + (latitude_deg < 0 ? "S" : "N") +
         " " + degrees_and_minutes(std::fabs(longitude_deg), 3) + (longitude_deg < 0 ? "W" : "E");
}

std::string record_name_and_position(const DatabaseStation& station) {
  std::string field = record_station_name(station.name_utf8);
  if (!station.record_name_suffix.empty()) {
    // The suffix must not be longer than 40 characters, as this difference is unsigned.
    const std::size_t room = record_name_width - station.record_name_suffix.size();
    if (field.size() > room) field.resize(room);
    while (!field.empty() && (field.back() == ' ' || field.back() == ',')) field.pop_back();
    field += station.record_name_suffix;
  }
  // Padding fixes the field at 61 characters with the position. choose_import_target compares this
  // text with listed records to recognise a station, so a change in its form would make earlier
  // imports look like other stations.
  field.resize(record_name_width, ' ');
  return field + record_position(station.latitude_deg, station.longitude_deg);
}

std::string file_name_base(std::string_view name_utf8) {
  std::string base;
  for (char c : name_utf8) {
    // Applies from the first character on, so a name that begins with a parenthesis yields the
    // fallback.
    if (c == ',' || c == '(') break;
    if (is_letter(c)) base += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    if (c >= '0' && c <= '9') base += c;
    // Ends at 8 characters, the limit is_valid_data_file_name also sets for --as names; the
    // extension is added by the caller.
    if (base.size() == 8) break;
  }
  return base.empty() ? "STATION" : base;
}

std::string file_name_candidate(std::string_view base, int n) {
  if (n <= 1) return std::string(base);
  const std::string suffix = std::to_string(n);
  // A short base keeps all its letters, as in DOVER2. choose_import_target reads the number back
  // off listed names through this same function, so both sides follow any change here.
  return std::string(base.substr(0, 8 - suffix.size())) + suffix;
}

StationConstants convert_station(const DatabaseStation& station, double local_zone_hours,
                                 const std::string& record) {
  StationConstants out;
  // Unknown units would be taken as a tide here; import_station refuses them before it converts
  // anything.
  const int kind = station_kind_of_units(station.level_units).value_or(0);
  out.station_kind = kind;
  // Directions as the database gives them (degrees true); 361 means none is given, and
  // a tide station has none: 0 then, as typed constants of a tide station hold.
  auto azimuth = [&](int direction_deg) {
    return kind == 0 || direction_deg < 0 || direction_deg > 360 ? 0.0 : double(direction_deg);
  };
  out.flood_azimuth = azimuth(station.flood_direction_deg);
  out.ebb_azimuth = azimuth(station.ebb_direction_deg);
  // The mean level above the chart datum (tide), or the permanent current (current;
  // knots for a hydraulic station too, added after the root as the prediction does).
  out.z0 = station.datum_offset;
  for (int k = 0; k < constituent_count; ++k) {
    for (const auto& c : station.constituents) {
      // Skipping a zero amplitude leaves the epoch slot untouched too. Should a name occur twice
      // with an amplitude, the later entry wins.
      if (c.name != database_constituent_names[k] || c.amplitude == 0) continue;
      out.amplitude[k] = c.amplitude;
      const double epoch_deg = local_epoch_deg(c.epoch_deg, c.speed_deg_per_hour, local_zone_hours,
                                               station.zone_offset_hours);
      // The file holds the epoch with its sign reversed (the "-k'" column of the constant
      // sheet); 0 stays 0 rather than becoming -0.
      out.minus_epoch[k] = epoch_deg == 0 ? 0.0 : -epoch_deg;
    }
  }
  out.station_record = record;
  out.units_text = units_word_of(station.level_units);
  return out;
}

// Uses the same name and amplitude tests as convert_station, so a constituent with an amplitude
// either has a slot among the 37 or is returned here. The result keeps the database's order;
// import_station sorts it by size.
std::vector<DatabaseConstituent> constituents_left_out(const DatabaseStation& station) {
  std::vector<DatabaseConstituent> left_out;
  for (const auto& c : station.constituents) {
    bool known = false;
    for (auto name : database_constituent_names) known = known || c.name == name;
    if (!known && c.amplitude != 0) left_out.push_back(c);
  }
  return left_out;
}

// For knots^2 this is the plain speed factor, because a hydraulic station's z0 is in knots and not
// squared. Metres, and units not named here, keep their values.
double metric_factor(std::string_view level_units) {
  if (level_units == "feet") return metres_per_foot;
  if (level_units == "knots" || level_units == "knots^2") return metres_per_second_per_knot;
  return 1.0;
}

double metric_amplitude_factor(std::string_view level_units) {
  const double factor = metric_factor(level_units);
  // An amplitude of 4 knots^2 becomes about 1.0586, whose root, 1.0289 m/s, is the same 2 knots.
  return level_units == "knots^2" ? factor * factor : factor;
}

// `level_units` must be the database's own units, since units_text no longer tells feet from
// knots. Nothing records that the scaling was done, so a second call with feet or knots would
// scale again. Epochs are angles and stay as they are.
void convert_to_metric(StationConstants& station, std::string_view level_units) {
  const double amplitude_factor = metric_amplitude_factor(level_units);
  for (double& amplitude : station.amplitude) amplitude = amplitude * amplitude_factor;
  station.z0 = station.z0 * metric_factor(level_units);
  station.units_text = "METRIC";
}
