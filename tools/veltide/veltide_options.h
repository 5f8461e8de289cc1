// veltide's command line: the station, the interval, what to predict, the clock, the
// datum, the units, the format and where the output goes, parsed GNU style (long options
// with "--name value" or "--name=value", -o FILE, "--" ending the options).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/usage_error.h"
#include "tools/veltide/sky_options.h"

enum class Prediction { events, series, given_times, windows };
enum class OutputFormat { text, csv, json, icalendar };
// `named`: one of the station's stored datums by its source's name (MLLW, MHHW ...).
enum class DatumChoice {
  station,
  mean_sea_level,
  lowest_astronomical,
  highest_astronomical,
  named
};
enum class UnitsChoice { station, imperial, metric };

// A civil date as typed ("2027-01-05" or "today").
struct TypedDate {
  bool today = false;
  int year = 0, month = 0, day = 0;
};
// A clock time as typed with --at ("2027-01-05T14:30", "2027-01-05 14:30:15").
struct TypedTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct VeltideOptions {
  std::string station;
  std::optional<std::string> database;
  std::optional<TypedDate> from, to;
  std::optional<int> days;
  Prediction prediction = Prediction::events;
  std::int64_t step_seconds = 0;
  std::vector<TypedTime> times;
  std::string zone = "station";  // "station", "lst", "utc" or an IANA zone name
  // The hours east of UTC of the local standard time the station's constants refer to,
  // for a station whose data file does not say (a station typed in velcon).
  std::optional<double> standard_offset_hours;
  DatumChoice datum = DatumChoice::station;
  std::string datum_name;  // as typed, for DatumChoice::named
  UnitsChoice units = UnitsChoice::station;
  OutputFormat format = OutputFormat::text;
  std::optional<std::string> output;
  SkyOptions sky;
  // Month by month with the 37 constituents, as the dialogue predicts (--monthly); else by
  // the published method with every constituent.
  bool monthly = false;
  bool help = false, version = false;
};

inline constexpr int longest_interval_days = 36525;  // 100 years of 365.25 days

// Throws UsageError.
VeltideOptions parse_veltide_options(const std::vector<std::string>& arguments);

// The pieces, for the tests: "2027-01-05" or "today"; "15m", "1h", "1h30m", "1d", "90"
// (minutes) from one minute to a day; "2027-01-05T14:30[:SS]" (or a blank for the T).
TypedDate parse_typed_date(const std::string& text);
std::int64_t parse_step_seconds(const std::string& text);
TypedTime parse_typed_time(const std::string& text);
// "-5", "+5.5", "5:30", "-3:30": hours east of UTC, within 14 hours.
double parse_standard_offset(const std::string& text);

extern const std::string veltide_help_text;
