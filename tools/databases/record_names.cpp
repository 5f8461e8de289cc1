/*
 * Builds the fixed-width text of a station record and a short data file name from a station's name
 * and coordinates. The name is turned from UTF-8 into CP437 first, so that from then on a string's
 * size is its width in columns. It is then abbreviated group by group, cut if need be, and padded
 * before the position is appended. File names take a separate path straight from the UTF-8 text
 * and share only the letter test.
 */
#include "tools/databases/record_names.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/cp437.h"

namespace {

// Abbreviations tried in turn, each group applied to whole words until the name fits:
// state and territory names by their postal codes, then the words of station names that
// the tide tables shorten.
struct Abbreviation {
  std::string_view word, abbreviation;
};
// Group order decides what is given up first: a later group is reached only when the earlier ones
// left the name too long. Order inside a group matters less, since "Island" does not match within
// "Islands".
const std::vector<std::vector<Abbreviation>> abbreviation_groups = {
    {{"Alabama", "AL"},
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
     {"Washington", "WA"},
     {"British Columbia", "BC"},
     {"Nova Scotia", "NS"},
     {"New Brunswick", "NB"},
     {"Newfoundland", "NL"},
     {"United States", "US"},
     {"United Kingdom", "UK"}},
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
     {"Depth", "D."}},
    // Only names still too long.
    {{"miles", "mi."}, {"mile", "mi."},   {"North", "N."},     {"north", "N."},
     {"South", "S."},  {"south", "S."},   {"East", "E."},      {"east", "E."},
     {"West", "W."},   {"west", "W."},    {"Light", "Lt."},    {"Lighthouse", "Lt."},
     {"Bay", "B."},    {"Inlet", "Inl."}, {"Canal", "Can."},   {"Mount", "Mt."},
     {"Saint", "St."}, {"Fort", "Ft."},   {"Station", "Sta."}, {"Creek", "Cr."}}};

// ASCII only: digits, periods and CP437 accented letters count as word boundaries.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string replace_whole_words(std::string text, std::string_view word, std::string_view by) {
  std::size_t from = 0;
  while ((from = text.find(word, from)) != std::string::npos) {
    const std::size_t end = from + word.size();
    const bool starts_word = from == 0 || !is_letter(text[from - 1]);
    const bool ends_word = end == text.size() || !is_letter(text[end]);
    if (starts_word && ends_word) {
      text.replace(from, word.size(), by);
      // Resuming after the replacement keeps the abbreviation itself from being searched again.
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
    // Nothing else in the loop moves `at`, so it ends only because decode_utf8 advances it, on a
    // malformed sequence too.
    const std::optional<char32_t> code = decode_utf8(utf8, at);
    if (!code) {
      out += '?';
    } else if (*code == U'"') {
      out += '\'';
    } else if (*code < 0x20 || *code == 0x7F) {
      // A control character still takes one column, as a blank.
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

std::string record_station_name(std::string_view name_utf8, std::size_t width) {
  std::string name = record_text_of(name_utf8);
  // A caller can narrow the field but not widen it past 40.
  width = std::min(width, record_name_width);
  for (const auto& group : abbreviation_groups) {
    if (name.size() <= width) break;
    // A group is applied whole, with no test between rules: a name one character too long loses
    // both "Island" and "Harbor" if it has both.
    for (const auto& rule : group) name = replace_whole_words(name, rule.word, rule.abbreviation);
  }
  if (name.size() > width) {
    // A cut can fall just after a comma or blank; trimming these may leave the name shorter than
    // `width`.
    name.resize(width);
    while (!name.empty() && (name.back() == ' ' || name.back() == ',')) name.pop_back();
  }
  return name;
}

namespace {

// Degrees and minutes with tenths of one coordinate: "dd°mm.m'" with `degree_places` places
// of degrees (leading zeros, so that every place of the template holds a digit).
std::string degrees_and_minutes(double magnitude_deg, int degree_places) {
  // Rounding the whole angle before splitting it lets minutes carry into degrees: 47.9999 gives
  // 28800 tenths, so 48°00.0' and not 47°60.0'. The magnitude must not be negative, or the
  // remainder would be too.
  const long tenths_of_minutes = std::lround(magnitude_deg * 600.0);
  const long degrees = tenths_of_minutes / 600;
  const long tenths = tenths_of_minutes % 600;
  std::string text = std::to_string(degrees);
  text.insert(0, degree_places > static_cast<int>(text.size()) ? degree_places - text.size() : 0,
              '0');
  text += static_cast<char>(cp437_degree);
  const std::string minutes = std::to_string(tenths / 10);
  text += (minutes.size() < 2 ? "0" : "") + minutes + "." + std::to_string(tenths % 10) + "'";
  return text;
}

}  // namespace

// The hemisphere comes from the sign before rounding, so a tiny negative latitude prints as
// 00°00.0'S; zero itself is N or E.
std::string record_position(double latitude_deg, double longitude_deg) {
  return " " + degrees_and_minutes(std::fabs(latitude_deg), 2) + (latitude_deg < 0 ? "S" : "N") +
         " " + degrees_and_minutes(std::fabs(longitude_deg), 3) + (longitude_deg < 0 ? "W" : "E");
}

std::string record_name_and_position(const DatabaseStation& station) {
  std::string field =
      record_station_name(station.list_name.empty() ? station.name_utf8 : station.list_name);
  if (!station.record_name_suffix.empty()) {
    const std::size_t room = record_name_width - station.record_name_suffix.size();
    // With a suffix of 4 characters the name keeps at most 36. Trailing blanks and commas go even
    // when nothing was cut, so the suffix directly follows the name's last character.
    if (field.size() > room) field.resize(room);
    while (!field.empty() && (field.back() == ' ' || field.back() == ',')) field.pop_back();
    field += station.record_name_suffix;
  }
  // Padding to the full width makes the position start at the same column for every station.
  field.resize(record_name_width, ' ');
  return field + record_position(station.latitude_deg, station.longitude_deg);
}

std::string file_name_base(std::string_view name_utf8) {
  std::string base;
  for (char c : name_utf8) {
    if (c == ',' || c == '(') break;
    // Blanks, punctuation and the bytes of non-ASCII characters are skipped without ending the
    // name.
    if (is_letter(c)) base += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    if (c >= '0' && c <= '9') base += c;
    if (base.size() == 8) break;
  }
  return base.empty() ? "STATION" : base;
}

std::string file_name_candidate(std::string_view base, int n) {
  if (n <= 1) return std::string(base);
  const std::string suffix = std::to_string(n);
  // The number's digits come out of the 8 characters: for n = 10 at most 6 of the base remain. A
  // shorter base is kept whole.
  return std::string(base.substr(0, 8 - suffix.size())) + suffix;
}
