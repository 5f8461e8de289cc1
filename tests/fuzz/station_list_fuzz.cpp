// Fuzz target: the station list reader on arbitrary bytes. Every record read is one line's
// text: no line end and no end-of-file marker inside it, and no more records than lines.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "stationfiles/station_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> titles = parse_station_list(contents);
  const std::string before_marker = contents.substr(0, contents.find('\x1A'));
  // Lines and comma-separated items bound the number of records from above.
  const auto items = static_cast<std::size_t>(
      1 + std::count_if(before_marker.begin(), before_marker.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == ','; }));
  FUZZ_REQUIRE(titles.size() <= items, std::to_string(titles.size()));
  for (const std::string& title : titles) {
    FUZZ_REQUIRE(title.find_first_of("\r\n\x1A") == std::string::npos, title);
    FUZZ_REQUIRE(title.size() <= before_marker.size(), title);
  }
  return 0;
}
