/*
 * Turns the argument list into a VeltideOptions, throwing UsageError for whatever it cannot
 * accept. One pass over the arguments stores each value as it is read, with small parsers checking
 * the form and range of dates, times, steps and offsets. Rules between options are checked only
 * after that pass, because options may come in any order. Names are not looked up here: whether a
 * station, zone or stored datum exists is left to the caller. The file system is consulted only to
 * see whether two outputs reach one file.
 */
#include "tools/veltide/veltide_options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>

#include "common/lower_case.h"
#include "common/number_scanner.h"
#include "forecast/astronomical_tide_range.h"
#include "forecast/output_clock.h"

// Built when the program starts, because it calls astronomical_span_text(); another file's static
// initializer cannot count on it being ready. The limits quoted in it, such as 36525 days and 1m
// to 1d, are plain text and must be changed together with the checks below.
const std::string veltide_help_text =
    "usage: veltide [OPTION]... STATION\n"
    "Predicts tides and tidal currents at STATION without a dialogue: highs and lows (floods,\n"
    "ebbs and slack water at current stations), values at a step, or values with their rate\n"
    "at given times, on the station's own clock.\n"
    "\n"
    "STATION is a data file of the current directory (SEATTLE or SEATTLE.TID), a part of a\n"
    "listed station's name, or a station of xtide-data or of the world tide database: an\n"
    "exact name, a part clearly naming one station (taken with one line on standard error),\n"
    "'#record' or a world station's id. A name matching none gets spellings that are near.\n"
    "\n"
    "  --from DATE       first day, YYYY-MM-DD or today (default today)\n"
    "  --to DATE         last day (default: the first day, or as --days gives)\n"
    "  --days N          number of days from the first (1 to 36525)\n"
    "  --step STEP       values every STEP (1m to 1d: 10m, 1h, 1h30m, 1d; a number is minutes)\n"
    "  --at TIME         value and rate at TIME (YYYY-MM-DDTHH:MM[:SS]); may be repeated\n"
    "  --zone ZONE       the clock: station (its zone, with daylight saving; the default),\n"
    "                    lst (local standard time, as velmar shows it), utc, or an IANA zone\n"
    "  --standard-offset HOURS\n"
    "                    the hours east of UTC of the standard time a station's constants\n"
    "                    refer to, for a station whose file does not say (one typed in\n"
    "                    velcon): -5 for Eastern, -8 for Pacific standard time, 5:30\n"
    "  --datum DATUM     station (as stored), msl, lat or hat (lowest or highest astronomical\n"
    "                    tide): the source database's level where the station's facts hold\n"
    "                    it, else computed (LAT and HAT over " +
    astronomical_span_text() +
    "); or another datum\n"
    "                    the facts hold, such as mllw or mhhw\n"
    "  --units UNITS     station, feet or metres (currents: knots or metres per second)\n"
    "  --format FORMAT   text (the default), csv, json or ics (iCalendar, events only)\n"
    "  -o, --output FILE write to FILE (written whole or not at all) instead of standard output\n"
    "  --sun-moon        list sunrise, sunset, moonrise, moonset and the moon's phases too\n"
    "  --twilight        list civil dawn and dusk too; daylight is then dawn to dusk\n"
    "  --above H, --below H\n"
    "                    the windows when the height is above (below) H, in the datum and\n"
    "                    units asked for, instead of highs and lows\n"
    "  --under SPEED     the windows when a current's speed (flood or ebb) is under SPEED\n"
    "  --daylight        windows only in daylight (sunrise to sunset, or with --twilight)\n"
    "  --min DURATION    windows only when at least DURATION long (as --step: 30m, 1h30m)\n"
    "  --svg FILE, --png FILE\n"
    "                    also draw the interval's graph (at most 62 days) to FILE\n"
    "  --size WxH        the graph's size in pixels (default 1000x420)\n"
    "  --html FILE       also write a month calendar of the interval's months to FILE\n"
    "  --paper PAPER     the calendar's printed paper: a4 or letter (default: the browser's)\n"
    "  --monthly         predict month by month with the 37 constituents, exactly as velmar and\n"
    "                    velcon do, instead of the published method (each UTC year's node\n"
    "                    factors and equilibrium arguments, every constituent of the station)\n"
    "  --db FILE|neaps   the harmonic constants database, or neaps for the world tide\n"
    "                    database (default: the installed xtide-data, then the world's)\n"
    "  --help            this help\n"
    "  --version         the version\n"
    "\n"
    "Examples:\n"
    "  veltide --days 7 Seattle                       next week's highs and lows\n"
    "  veltide --from 2027-01-01 --to 2027-01-31 --format csv BOSTON\n"
    "  veltide --from 2027-01-01 --days 365 --format ics -o tides.ics \"Port Townsend (Point\"\n"
    "  veltide --step 1m --zone utc SANDIEGO.CUR\n"
    "  veltide --at 2027-01-05T14:30 --datum lat Seattle\n"
    "  veltide --days 7 --sun-moon Seattle            with the sun and the moon\n"
    "  veltide --days 7 --above 10 --daylight --min 1h Seattle\n"
    "  veltide --days 3 --svg seattle.svg --png seattle.png Seattle\n"
    "\n"
    "Exit status: 0 done, 1 a station or file that cannot be read or written, 2 a usage error.\n";

namespace {

// Accepts digits only, so a sign, blank or decimal point gives nothing, while leading zeros are
// fine ("05" is 5). Nine digits at most keep the value within 999999999, which fits an int.
std::optional<int> whole_number(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const auto value = scan_number(text, {.extent = NumberExtent::whole_item});
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// "YYYY-MM-DD": four digits, two, two.
std::optional<TypedDate> iso_date(const std::string& text) {
  // The fixed length and the two dashes settle where each field lies, and whole_number then
  // refuses anything but digits in them. A date for which days_since_1970 has no result is refused
  // as well.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = whole_number(text.substr(0, 4));
  const auto month = whole_number(text.substr(5, 2));
  const auto day = whole_number(text.substr(8, 2));
  if (!year || !month || !day || !days_since_1970(*year, *month, *day)) return std::nullopt;
  return TypedDate{false, *year, *month, *day};
}

}  // namespace

TypedDate parse_typed_date(const std::string& text) {
  // "today" is kept as a flag with zero fields, not resolved here, so year, month and day hold a
  // date only when the flag is false.
  if (lower_case(text) == "today") return TypedDate{true, 0, 0, 0};
  if (const auto date = iso_date(text)) return *date;
  throw UsageError("\"" + text + "\" is no date: give YYYY-MM-DD (such as 2027-01-05) or today");
}

std::int64_t parse_step_seconds(const std::string& text) {
  const std::string bad = "\"" + text + "\" is no step: give 1m to 1d, such as 10m, 1h or 1h30m";
  std::int64_t seconds = 0;
  // A bare number is minutes: "90" gives 5400 seconds. Text with a unit is not a whole number and
  // takes the other branch.
  if (const auto minutes = whole_number(text)) {
    seconds = static_cast<std::int64_t>(*minutes) * 60;
  } else {
    std::size_t at = 0;
    bool any = false;
    char last_unit = 0;
    // Each round takes one number and its unit. For "1h30m" the first adds 1 * 3600 and the second
    // 30 * 60, 5400 seconds in all.
    while (at < text.size()) {
      std::size_t digits = at;
      while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
      // The first test catches a unit without a number ("h"), the second a number without a unit
      // at the end ("1h30"). The second also keeps text[digits] below from reading past the last
      // character.
      if (digits == at || digits == text.size()) throw UsageError(bad);
      const auto count = whole_number(text.substr(at, digits - at));
      const char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(text[digits])));
      const std::int64_t size = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : 0;
      // Units in falling order, each once: 1d, 1h30m.
      const std::int64_t last_size = last_unit == 'd'   ? 86400
                                     : last_unit == 'h' ? 3600
                                     : last_unit == 'm' ? 60
                                                        : 0;
      // Each unit must be smaller than the one before, so "30m1h" and "1h1h" are refused. At most
      // three terms can therefore be added, and with counts of up to nine digits the sum stays far
      // inside 64 bits.
      if (!count || size == 0 || (last_unit && size >= last_size)) throw UsageError(bad);
      seconds += *count * size;
      last_unit = unit;
      any = true;
      at = digits + 1;
    }
    // Only empty text gets here without a term: whole_number refuses it and the loop does not run.
    if (!any) throw UsageError(bad);
  }
  // Both ends are allowed: "1m" and "24h" pass, while "0" and "1d1m" (86460 seconds) do not.
  if (seconds < 60 || seconds > 86400) throw UsageError(bad);
  return seconds;
}

double parse_standard_offset(const std::string& text) {
  const std::string bad = "--standard-offset " + text +
                          ": give the hours east of UTC, such as -5, -8, 1 or 5:30 (at most 14)";
  std::string rest = text;
  double sign = 1;
  // The sign is taken off first and applied at the end, so it covers the minutes too: "-3:30"
  // becomes -(3 + 0.5) = -3.5, not -2.5.
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    sign = rest[0] == '-' ? -1 : 1;
    rest.erase(0, 1);
  }
  double hours = 0;
  if (const std::size_t colon = rest.find(':'); colon != std::string::npos) {
    const auto whole = whole_number(rest.substr(0, colon));
    const auto minutes = whole_number(rest.substr(colon + 1));
    // Minutes need exactly two digits. In "5:30" the colon is at 1 and the length is 4, leaving 4
    // - 1 - 1 = 2; "5:3" leaves 1 and is refused, so it cannot be taken for 5:03 or 5:30.
    if (!whole || !minutes || *minutes > 59 || rest.size() - colon - 1 != 2) throw UsageError(bad);
    hours = *whole + *minutes / 60.0;
  } else {
    // Letting through only digits and points rules out a second sign or an exponent before the
    // number is scanned.
    if (rest.empty() || rest.find_first_not_of("0123456789.") != std::string::npos)
      throw UsageError(bad);
    const auto value = scan_number(rest, {.extent = NumberExtent::whole_item});
    if (!value) throw UsageError(bad);
    hours = *value;
  }
  // The value has no sign yet, so one test bounds both directions. Put as "not at most 14", it
  // would refuse a NaN as well, which "more than 14" would let pass.
  if (!(hours <= 14)) throw UsageError(bad);
  return sign * hours;
}

TypedTime parse_typed_time(const std::string& text) {
  const std::string bad =
      "\"" + text + "\" is no time: give YYYY-MM-DDTHH:MM, such as " + "2027-01-05T14:30";
  // Two lengths are possible: 16 characters without seconds, 19 with them. The length is tested
  // first, so the fixed indexes 10 and 13 exist, and index 16 is looked at only when there are 19.
  if (text.size() < 16 || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
      text[13] != ':' || (text.size() != 16 && (text.size() != 19 || text[16] != ':')))
    throw UsageError(bad);
  const auto date = iso_date(text.substr(0, 10));
  const auto hour = whole_number(text.substr(11, 2));
  const auto minute = whole_number(text.substr(14, 2));
  // Seconds left out count as 0, while seconds that are there but not digits stay empty and fail
  // the test below.
  const auto second = text.size() == 19 ? whole_number(text.substr(17, 2)) : std::optional(0);
  // The limits leave out 24:00 and a leap second's 60.
  if (!date || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
    throw UsageError(bad);
  return TypedTime{date->year, date->month, date->day, *hour, *minute, *second};
}

namespace {

// Whether two output names reach one file: the same path once links and "." and ".." are
// resolved, or two names of one existing file (a hard link).
bool same_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  // weakly_canonical also takes a path whose last parts do not exist yet, as is usual for an
  // output, so two spellings of a new file can be compared.
  const fs::path first = fs::weakly_canonical(fs::absolute(a, error), error);
  const fs::path second = fs::weakly_canonical(fs::absolute(b, error), error);
  if (!error && first == second) return true;
  // Paths that differ can still be one file through a hard link. That shows only when both exist,
  // so existence is tested before equivalent is asked.
  return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error);
}

// The outputs are one set, each written whole or not at all: one file named by two of them
// would be written twice over.
void check_outputs_distinct(const VeltideOptions& o) {
  // Pointers to the options let the loops skip outputs that were not given. Each pair is compared
  // once, and the order here is the order in which the message names the two.
  const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
      {"-o", &o.output}, {"--svg", &o.sky.svg}, {"--png", &o.sky.png}, {"--html", &o.sky.html}};
  for (std::size_t i = 0; i < std::size(outputs); ++i)
    for (std::size_t j = i + 1; j < std::size(outputs); ++j)
      if (*outputs[i].second && *outputs[j].second &&
          same_file(**outputs[i].second, **outputs[j].second))
        throw UsageError(std::string(outputs[i].first) + " and " + outputs[j].first +
                         " name the same file " + **outputs[j].second +
                         ": give each output a file of its own");
}

}  // namespace

// A later option replaces an earlier one of the same name, except --at, whose times add up.
// Options and the station's name may be mixed freely.
VeltideOptions parse_veltide_options(const std::vector<std::string>& arguments) {
  VeltideOptions o;
  std::vector<std::string> names;
  bool step_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // All that follows "--" is a name, even if it starts with a dash.
    if (argument == "--") {
      names.insert(names.end(), arguments.begin() + static_cast<long>(i) + 1, arguments.end());
      break;
    }
    // An empty argument or a lone "-" counts as a name, not as an option.
    if (argument.size() < 2 || argument[0] != '-') {
      names.push_back(argument);
      continue;
    }
    std::string name = argument;
    std::optional<std::string> attached;
    // Only the first "=" splits, so a value may contain others. "--step=10m" gives the name
    // "--step" and the value "10m".
    if (const std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      name = argument.substr(0, equals);
      attached = argument.substr(equals + 1);
    } else if (argument.starts_with("-o") && argument.size() > 2 && !argument.starts_with("--")) {
      // The short form takes the rest of the argument as it stands: "-otides.ics" gives
      // "tides.ics".
      name = "-o";
      attached = argument.substr(2);
    }
    // Without an attached value this moves `i` on to the next argument, so an option must call it
    // only once. The next argument is taken even if it starts with a dash, which is what lets
    // "--standard-offset -5" work.
    auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
      return arguments[++i];
    };
    // Called by options without a value, so that "--help=x" is an error instead of having its
    // value silently dropped.
    auto flag = [&]() {
      if (attached) throw UsageError(name + " takes no value");
    };
    if (name == "--help" || name == "-h") {
      flag();
      // The loop goes on after --help and --version, so a faulty option later in the line is still
      // reported.
      o.help = true;
    } else if (name == "--version") {
      flag();
      o.version = true;
    } else if (name == "--monthly") {
      flag();
      o.monthly = true;
    } else if (name == "--from") {
      o.from = parse_typed_date(value());
    } else if (name == "--to") {
      o.to = parse_typed_date(value());
    } else if (name == "--days") {
      const std::string text = value();
      const auto days = whole_number(text);
      if (!days || *days < 1 || *days > longest_interval_days)
        throw UsageError("--days " + text + ": give a number of days from 1 to 36525");
      o.days = *days;
    } else if (name == "--step") {
      o.step_seconds = parse_step_seconds(value());
      step_given = true;
    } else if (name == "--at") {
      // Times are kept in the order typed, with repeats; they are neither sorted nor merged here.
      o.times.push_back(parse_typed_time(value()));
    } else if (name == "--zone") {
      o.zone = value();
      if (o.zone.empty()) throw UsageError("--zone needs a zone");
    } else if (name == "--standard-offset") {
      o.standard_offset_hours = parse_standard_offset(value());
    } else if (name == "--datum") {
      const std::string text = value();
      // Only the comparison ignores case. The text itself stays as typed for the error message and
      // for a named datum.
      const std::string d = lower_case(text);
      if (d == "station") {
        o.datum = DatumChoice::station;
      } else if (d == "msl") {
        o.datum = DatumChoice::mean_sea_level;
      } else if (d == "lat") {
        o.datum = DatumChoice::lowest_astronomical;
      } else if (d == "hat") {
        o.datum = DatumChoice::highest_astronomical;
      } else if (!text.empty() && text.size() <= 16 &&
                 std::all_of(text.begin(), text.end(), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                 })) {
        // Whether the station's facts hold it is known once the station is found.
        o.datum = DatumChoice::named;
        // Read only together with DatumChoice::named: a later "--datum msl" changes the choice but
        // leaves this name behind.
        o.datum_name = text;
      } else {
        throw UsageError("--datum " + text + ": give station, msl, lat or hat");
      }
    } else if (name == "--units") {
      const std::string text = value();
      const std::string u = lower_case(text);
      if (u == "station") {
        o.units = UnitsChoice::station;
      } else if (u == "feet" || u == "ft" || u == "knots") {
        // One choice serves both kinds of station, so feet and knots mean the same here, as do
        // metres and metres per second below.
        o.units = UnitsChoice::imperial;
      } else if (u == "metres" || u == "meters" || u == "m" || u == "m/s") {
        o.units = UnitsChoice::metric;
      } else {
        throw UsageError("--units " + text + ": give station, feet or metres");
      }
    } else if (name == "--format") {
      const std::string text = value();
      const std::string f = lower_case(text);
      if (f == "text") {
        o.format = OutputFormat::text;
      } else if (f == "csv") {
        o.format = OutputFormat::csv;
      } else if (f == "json") {
        o.format = OutputFormat::json;
      } else if (f == "ics" || f == "icalendar") {
        o.format = OutputFormat::icalendar;
      } else {
        throw UsageError("--format " + text + ": give text, csv, json or ics");
      }
    } else if (name == "-o" || name == "--output") {
      o.output = value();
      if (o.output->empty()) throw UsageError(name + " needs a file name");
    } else if (name == "--db") {
      o.database = value();
    } else if (parse_sky_option(name, value, flag, o.sky)) {
    } else {
      // Reached only when parse_sky_option has declined the name too. It is handed `value` and
      // `flag` so that its options read their values by the same rules as those above.
      throw UsageError("unknown option " + name + " (see veltide --help)");
    }
  }
  // Returns before the checks below, so that "--help" works without a station and next to options
  // that do not go together.
  if (o.help || o.version) return o;
  if (names.empty()) throw UsageError("name a station (see veltide --help)");
  // More than one name usually means missing quotes: Port Townsend typed bare arrives as two
  // names, and the message shows them joined in quotes.
  if (names.size() > 1)
    throw UsageError("name one station; put a name of several words in quotes: \"" + names[0] +
                     " " + names[1] + (names.size() > 2 ? " ..." : "") + "\"");
  o.station = names[0];
  // Both set the end of the interval, and neither is given precedence over the other.
  if (o.to && o.days) throw UsageError("give --to or --days, not both");
  if (step_given && !o.times.empty()) throw UsageError("give --step or --at, not both");
  // The kind of prediction follows from the options given, with events when nothing else is asked
  // for. With both --step and --above this yields series for a moment, and the next check then
  // refuses the pair.
  o.prediction = step_given               ? Prediction::series
                 : !o.times.empty()       ? Prediction::given_times
                 : o.sky.window_condition ? Prediction::windows
                                          : Prediction::events;
  if (o.sky.window_condition && (step_given || !o.times.empty()))
    throw UsageError("--above, --below and --under give windows: not with --step or --at");
  // These two only filter windows, so without a window condition they would have no effect; that
  // is reported rather than ignored.
  if ((o.sky.daylight_only || o.sky.minimum_seconds) && !o.sky.window_condition)
    throw UsageError("--daylight and --min go with --above, --below or --under");
  if (o.sky.sun_moon && o.prediction != Prediction::events && o.prediction != Prediction::windows)
    throw UsageError(
        "--sun-moon lists the sun and the moon with highs and lows or windows: not with "
        "--step or --at");
  // Only --at is excluded, since single times span no interval to draw. A graph or calendar
  // together with --step is accepted.
  if ((o.sky.graphs() || o.sky.html) && !o.times.empty())
    throw UsageError("--svg, --png and --html draw an interval: not with --at");
  // Windows pass as well as highs and lows; a series or given times are refused.
  if (o.format == OutputFormat::icalendar && o.prediction != Prediction::events &&
      o.prediction != Prediction::windows)
    throw UsageError("--format ics holds events: it goes with highs and lows, not --step or --at");
  if (!o.times.empty() && (o.from || o.to || o.days))
    throw UsageError("--at gives its own times: no --from, --to or --days with it");
  // Done last, when all output names are known whatever their order, and when the checks that need
  // no file system have passed.
  check_outputs_distinct(o);
  return o;
}
