/*
 * Writes a station's facts as "KEY value" lines into its data file and reads them back. On the way
 * out, station_fact_lines turns fields into text, escaping free text, and
 * station_file_contents_with_facts puts the lines between the station's items and the end marker.
 * On the way in, read_station_facts skips the items, splits the rest into lines and hands each
 * unescaped value to the reader that fact_readers holds for its key. The two directions must stay
 * in step: a key that is written but has no reader is silently lost, and so is a value whose form
 * its reader refuses.
 */
#include "stationfiles/station_facts.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>

#include "common/failure.h"
#include "common/number_scanner.h"
#include "stationfiles/station_items.h"

namespace {

constexpr const char* hex_digits = "0123456789ABCDEF";

// The shortest decimal that reads back as `value` exactly.
std::string exact_decimal(double value) {
  // The shortest form of a double takes at most 24 characters ("-2.2250738585072014e-308"), so the
  // buffer suffices and the error code need not be looked at.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string pair_text(double first, double second) {
  return exact_decimal(first) + " " + exact_decimal(second);
}

std::string optional_minutes(const std::optional<double>& minutes) {
  return minutes ? exact_decimal(*minutes) : std::string("-");
}

std::optional<double> number_of(std::string_view text) {
  const std::optional<double> value = scan_number(text, {.extent = NumberExtent::whole_item});
  // Infinities and NaN count as unreadable, so no number taken from a fact line is other than
  // finite.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// The words of a value separated by single or repeated blanks.
std::vector<std::string_view> words_of(std::string_view text) {
  // The views point into `text`, whose characters must outlive the list. Only the blank separates;
  // a tab stays part of its word.
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ') ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

// Two numbers ("-" for a missing one when `dash_allowed`); nothing unless the value is two words.
struct NumberPair {
  std::optional<double> first, second;
};
// With `dash_allowed`, "12 -" gives 12 and an empty second; without it a returned pair holds both
// numbers, which is why callers may dereference them unchecked.
std::optional<NumberPair> pair_of(std::string_view text, bool dash_allowed = false) {
  const std::vector<std::string_view> words = words_of(text);
  if (words.size() != 2) return std::nullopt;
  NumberPair pair;
  for (int n = 0; n < 2; ++n) {
    std::optional<double>& slot = n == 0 ? pair.first : pair.second;
    if (dash_allowed && words[static_cast<std::size_t>(n)] == "-") continue;
    slot = number_of(words[static_cast<std::size_t>(n)]);
    if (!slot) return std::nullopt;
  }
  if (!dash_allowed && (!pair.first || !pair.second)) return std::nullopt;
  return pair;
}

// "HAT=7.475 LAT=0 MSL=3.781": a word that is no name=number pair is passed over.
std::map<std::string, double> datums_of(std::string_view text) {
  std::map<std::string, double> datums;
  for (std::string_view word : words_of(text)) {
    const std::size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos) continue;
    // An unreadable level drops only its own datum, where constituents_of gives up the whole set.
    // A repeated name keeps its last readable level.
    if (const auto level = number_of(word.substr(equals + 1)))
      datums[std::string(word.substr(0, equals))] = *level;
  }
  return datums;
}

std::string datums_text(const std::map<std::string, double>& datums) {
  std::string text;
  for (const auto& [name, level] : datums) {
    // Such a name would be split wrongly by datums_of, and escaping cannot help: blanks and '='
    // are not escaped, and values are unescaped before they are split.
    if (name.empty() || name.find_first_of(" =") != std::string::npos) continue;
    text += (text.empty() ? "" : " ") + name + "=" + exact_decimal(level);
  }
  return text;
}

// 7 significant digits, the precision the sources give their constants to.
std::string seven_digits(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
  return std::string(text, result.ptr);
}

std::string constituents_text(const std::vector<FactConstituent>& constituents) {
  std::string text;
  for (const FactConstituent& c : constituents) {
    // A blank or colon in one name would cost the whole line when read: "A:B:1.5:30" gives "B" as
    // the amplitude, and constituents_of then returns nothing.
    if (c.name.empty() || c.name.find_first_of(" :") != std::string::npos) continue;
    text += (text.empty() ? "" : " ") + c.name + ":" + seven_digits(c.amplitude) + ":" +
            seven_digits(c.phase_deg);
  }
  return text;
}

// The whole set, or nothing when one word is not NAME:AMPLITUDE:PHASE.
std::vector<FactConstituent> constituents_of(std::string_view text) {
  std::vector<FactConstituent> constituents;
  for (std::string_view word : words_of(text)) {
    const std::size_t first = word.find(':');
    const std::size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
    // For "M2:1.5:30" the colons are at 2 and 6, so the name is "M2", the amplitude "1.5" and the
    // phase "30". An empty name is refused too.
    if (first == 0 || second == std::string_view::npos) return {};
    const auto amplitude = number_of(word.substr(first + 1, second - first - 1));
    const auto phase = number_of(word.substr(second + 1));
    if (!amplitude || !phase) return {};
    constituents.push_back({std::string(word.substr(0, first)), *amplitude, *phase});
  }
  return constituents;
}

// Creates the differences on first use with their defaults (0 minutes, ratio 1, difference 0), so
// the keys may come in whatever order. The readers of number pairs call it only once the value has
// parsed, so that an unreadable pair does not by itself make the station a subordinate one.
PublishedDifferences& differences_of(StationFacts& facts) {
  if (!facts.differences) facts.differences.emplace();
  return *facts.differences;
}

// What each key does to the facts with its (unescaped) value.
using FactReader = std::function<void(StationFacts&, const std::string&)>;
// Built once, on the first call. The keys are views of string literals, which last as long as the
// program, and lookup compares their text, not their addresses.
const std::map<std::string_view, FactReader>& fact_readers() {
  static const std::map<std::string_view, FactReader> readers = {
      {fact_key::name, [](StationFacts& f, const std::string& v) { f.name = v; }},
      {fact_key::zone, [](StationFacts& f, const std::string& v) { f.zone = v; }},
      {fact_key::position,
       [](StationFacts& f, const std::string& v) {
         const auto pair = pair_of(v);
         // Both coordinates are set or neither: "95 10" leaves an earlier position as it was.
         // Longitudes up to 360 let both the -180 to 180 and the 0 to 360 conventions through,
         // unchanged.
         if (!pair || std::fabs(*pair->first) > 90 || std::fabs(*pair->second) > 360) return;
         f.latitude_deg = pair->first;
         f.longitude_deg = pair->second;
       }},
      {fact_key::standard_offset,
       [](StationFacts& f, const std::string& v) {
         // Zones lie within a day of Greenwich.
         if (const auto hours = number_of(v); hours && std::fabs(*hours) < 24)
           f.standard_offset_hours = hours;
       }},
      {fact_key::datum, [](StationFacts& f, const std::string& v) { f.datum = v; }},
      {fact_key::datums, [](StationFacts& f, const std::string& v) { f.datums = datums_of(v); }},
      {fact_key::source, [](StationFacts& f, const std::string& v) { f.source = v; }},
      {fact_key::source_id, [](StationFacts& f, const std::string& v) { f.source_id = v; }},
      {fact_key::licence, [](StationFacts& f, const std::string& v) { f.licence = v; }},
      {fact_key::attribution, [](StationFacts& f, const std::string& v) { f.attribution = v; }},
      {fact_key::constituents,
       [](StationFacts& f, const std::string& v) { f.constituents = constituents_of(v); }},
      {fact_key::reference_id,
       [](StationFacts& f, const std::string& v) { differences_of(f).reference_id = v; }},
      {fact_key::reference_name,
       [](StationFacts& f, const std::string& v) { differences_of(f).reference_name = v; }},
      {fact_key::time_differences,
       [](StationFacts& f, const std::string& v) {
         if (const auto pair = pair_of(v)) {
           differences_of(f).high_time_minutes = *pair->first;
           differences_of(f).low_time_minutes = *pair->second;
         }
       }},
      {fact_key::height_ratios,
       [](StationFacts& f, const std::string& v) {
         if (const auto pair = pair_of(v)) {
           differences_of(f).high_ratio = *pair->first;
           differences_of(f).low_ratio = *pair->second;
         }
       }},
      {fact_key::height_differences,
       [](StationFacts& f, const std::string& v) {
         if (const auto pair = pair_of(v)) {
           differences_of(f).high_difference = *pair->first;
           differences_of(f).low_difference = *pair->second;
         }
       }},
      {fact_key::slack_differences,
       [](StationFacts& f, const std::string& v) {
         // The optionals are copied as they are, so "12 -" sets the flood minutes and clears an
         // ebb value from an earlier line.
         if (const auto pair = pair_of(v, true)) {
           differences_of(f).flood_begins_minutes = pair->first;
           differences_of(f).ebb_begins_minutes = pair->second;
         }
       }},
  };
  return readers;
}

// Takes both letter cases, though the writer uses capitals only; -1 tells unescaped_fact_value
// that the text is no escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string escaped_fact_value(const std::string& value) {
  std::string text;
  for (char c : value) {
    // Where char is signed, a UTF-8 byte would be negative and index hex_digits out of bounds; as
    // unsigned, 0xC3 gives "\xC3".
    const auto byte = static_cast<unsigned char>(c);
    // The range also escapes CR, LF and 0x1A, which would otherwise end the line or the whole fact
    // block in the middle of a value.
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      text += c;
    } else {
      text += "\\x";
      text += hex_digits[byte >> 4];
      text += hex_digits[byte & 0x0F];
    }
  }
  return text;
}

std::string unescaped_fact_value(const std::string& value) {
  std::string text;
  for (std::size_t at = 0; at < value.size(); ++at) {
    // All four characters must be there, so a cut escape such as "\x4" at the end stays as text.
    if (value[at] == '\\' && at + 3 < value.size() && value[at + 1] == 'x' &&
        hex_value(value[at + 2]) >= 0 && hex_value(value[at + 3]) >= 0) {
      text += static_cast<char>(hex_value(value[at + 2]) * 16 + hex_value(value[at + 3]));
      // With the loop's own step this passes the four characters, and the decoded one is not
      // looked at again: "\x5Cx41" becomes the text "\x41", not "A".
      at += 3;
    } else {
      text += value[at];
    }
  }
  return text;
}

StationFacts derived_station_facts(const StationFacts& reference,
                                   const std::string& reference_file_name) {
  StationFacts facts;
  // A zone or an offset alone is enough. With neither, returning before the source is set leaves
  // the facts empty, and station_fact_lines then gives no lines.
  if (reference.zone.empty() && !reference.standard_offset_hours) return facts;
  facts.zone = reference.zone;
  facts.standard_offset_hours = reference.standard_offset_hours;
  facts.source = "derived from " + reference_file_name;
  return facts;
}

std::vector<std::string> station_fact_lines(const StationFacts& facts) {
  std::vector<std::string> lines;
  auto text_line = [&lines](const char* key, const std::string& value) {
    if (!value.empty()) lines.push_back(std::string(key) + " " + escaped_fact_value(value));
  };
  text_line(fact_key::name, facts.name);
  text_line(fact_key::zone, facts.zone);
  // A position needs both numbers, since pair_of refuses a single one.
  if (facts.latitude_deg && facts.longitude_deg)
    lines.push_back(std::string(fact_key::position) + " " +
                    pair_text(*facts.latitude_deg, *facts.longitude_deg));
  if (facts.standard_offset_hours)
    lines.push_back(std::string(fact_key::standard_offset) + " " +
                    exact_decimal(*facts.standard_offset_hours));
  text_line(fact_key::datum, facts.datum);
  text_line(fact_key::datums, datums_text(facts.datums));
  text_line(fact_key::source, facts.source);
  text_line(fact_key::source_id, facts.source_id);
  text_line(fact_key::licence, facts.licence);
  text_line(fact_key::attribution, facts.attribution);
  // The three number lines are written even at their defaults; otherwise differences with no ids
  // and default values would be read back as none at all.
  if (const auto& d = facts.differences) {
    text_line(fact_key::reference_id, d->reference_id);
    text_line(fact_key::reference_name, d->reference_name);
    lines.push_back(std::string(fact_key::time_differences) + " " +
                    pair_text(d->high_time_minutes, d->low_time_minutes));
    lines.push_back(std::string(fact_key::height_ratios) + " " +
                    pair_text(d->high_ratio, d->low_ratio));
    lines.push_back(std::string(fact_key::height_differences) + " " +
                    pair_text(d->high_difference, d->low_difference));
    // One known value is enough, the other being written as "-"; with neither there is nothing to
    // record, and a missing line reads back the same.
    if (d->flood_begins_minutes || d->ebb_begins_minutes)
      lines.push_back(std::string(fact_key::slack_differences) + " " +
                      optional_minutes(d->flood_begins_minutes) + " " +
                      optional_minutes(d->ebb_begins_minutes));
  }
  text_line(fact_key::constituents, constituents_text(facts.constituents));
  return lines;
}

std::string station_file_contents_with_facts(const StationConstants& station, StationLayout layout,
                                             const StationFacts& facts) {
  // station_file_contents ends in the one-character marker, so the text is never empty here and
  // removing its last character takes nothing else. Without facts the result equals that text.
  std::string contents = station_file_contents(station, layout);
  contents.pop_back();  // the end marker, written again after the facts
  for (const std::string& line : station_fact_lines(facts)) contents += line + "\r\n";
  contents += end_of_file_marker;
  return contents;
}

StationFacts read_station_facts(const std::string& contents) {
  StationFacts facts;
  std::size_t at = 0;
  try {
    // The items are parsed again only to learn where they end, because facts may not be looked for
    // among them; a failure here means the file has no facts.
    at = station_items_end(contents, 0);
  } catch (const Failure&) {
    return facts;
  }
  std::string_view rest(contents);
  // The marker is sought from the end of the items and its position turned into a length: items
  // ending at 900 and a marker at 1200 leave 300 characters. Without a marker the subtraction
  // gives a huge count, which substr cuts to the end of the text.
  rest = rest.substr(at, rest.find(end_of_file_marker, at) - at);
  const auto& readers = fact_readers();
  // The rest of the units word's line is not a fact line.
  std::size_t line_start = rest.find_first_of("\r\n");
  while (line_start != std::string_view::npos && line_start < rest.size()) {
    std::size_t line_end = rest.find_first_of("\r\n", line_start);
    if (line_end == std::string_view::npos) line_end = rest.size();
    const std::string_view line = rest.substr(line_start, line_end - line_start);
    // Moves on before the skips below, so that each of them still advances. CR LF yields an empty
    // line between its two characters, which has no blank and is passed over; LF or CR alone
    // therefore works as well.
    line_start = line_end + 1;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    // The key must match exactly, capitals included; a line that starts with a blank has an empty
    // key and finds no reader.
    const auto reader = readers.find(line.substr(0, blank));
    if (reader == readers.end()) continue;
    std::string_view value = line.substr(blank + 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Unescaping comes after the trimming, so a tab written as "\x09" at the end of a value
    // survives while filler typed after it does not.
    reader->second(facts, unescaped_fact_value(std::string(value)));
  }
  return facts;
}
