#include "stationfiles/station_items.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/failure.h"
#include "common/number_scanner.h"
#include "common/quoted_text.h"

namespace {

// The longest items a line of the layout holds. A text is at most a line of 80 columns
// (the station record has 79) and is kept up to that length. A number is at most the "%"
// form of the largest double with a sign and 3 decimals ("%-" + 309 digits + ".000");
// a longer item is no number and is not copied.
constexpr std::size_t longest_text_item = 80;
constexpr std::size_t longest_number_item = 2 + 309 + 4;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return is_blank(c) || c == ',' || is_line_end(c); }

void skip_separators(ItemReader& items) {
  while (items.position < items.data.size() && is_separator(items.data[items.position]))
    ++items.position;
}

[[noreturn]] void fail_past_end(int location) {
  fail(failure_code::input_past_end, location, "the station file ends before all its items");
}

}  // namespace

ItemReader::ItemReader(std::string_view contents) : data(contents) {
  const std::size_t marker = data.find(end_of_file_marker);
  if (marker != std::string_view::npos) data = data.substr(0, marker);
}

bool items_exhausted(ItemReader& items) {
  skip_separators(items);
  return items.position >= items.data.size();
}

double read_number_item(ItemReader& items, int location) {
  if (items_exhausted(items)) fail_past_end(location);
  const std::size_t start = items.position;
  while (items.position < items.data.size() && !is_separator(items.data[items.position]))
    ++items.position;
  const std::string_view text = items.data.substr(start, items.position - start);
  // An item longer than a line of the layout is no number of the layout, and is not scanned.
  const std::optional<double> value = text.size() > longest_number_item
                                          ? std::nullopt
                                          : scan_number(text, {.extent = NumberExtent::whole_item,
                                                               .d_exponent = true,
                                                               .percent_prefix = true});
  // A number beyond the range of a double is not a number this system can hold.
  if (!value || !std::isfinite(*value))
    fail(failure_code::input_past_end, location,
         "the station file holds \"" + quoted_file_text(text) + "\" where a number belongs");
  return *value;
}

std::string read_text_item(ItemReader& items, int location) {
  // Only blanks and line ends come before a text; a comma here would end an empty item,
  // but the writers never produce one, so it is passed over like the other separators.
  if (items_exhausted(items)) fail_past_end(location);
  const std::string_view data = items.data;
  std::size_t& at = items.position;
  std::string text;
  if (data[at] == '"') {
    // A record whose closing mark is missing ends with its line.
    std::size_t end = at + 1;
    while (end < data.size() && data[end] != '"' && !is_line_end(data[end])) ++end;
    text = std::string(data.substr(at + 1, std::min(end - at - 1, longest_text_item)));
    at = (end < data.size() && data[end] == '"') ? end + 1 : end;
    while (at < data.size() && data[at] != ',' && !is_line_end(data[at])) ++at;
  } else {
    const std::size_t start = at;
    while (at < data.size() && data[at] != ',' && !is_line_end(data[at])) ++at;
    text = std::string(data.substr(start, std::min(at - start, longest_text_item)));
    while (!text.empty() && is_blank(text.back())) text.pop_back();
  }
  if (at < data.size() && data[at] == ',') ++at;
  return text;
}
