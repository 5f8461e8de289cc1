/*
 * Turns the command line into one options struct, or throws UsageError with the message for the
 * user. A single pass from left to right takes each option with its values and gathers the
 * remaining words as station names. Whether the options go together is checked after the pass, so
 * their order does not matter to those checks. The text of a position is likewise kept aside and
 * parsed once the pass is over.
 */
#include "tools/velimport/velimport_options.h"

#include <cmath>
#include <cstdlib>

#include "common/number_scanner.h"

// The 10 in the text repeats the initial value of `near_count`, so the two must change together.
const char* const velimport_usage_text =
    "usage: velimport --list [TEXT]              list stations whose name contains TEXT\n"
    "       velimport --near LAT,LON [N]         list the N (10) stations nearest a position\n"
    "       velimport --near LAT LON [N]         (the same)\n"
    "       velimport [--metric] [--as NAME] STATION...\n"
    "                                            import stations into the current directory\n"
    "       (each with --db FILE to read another database, or --db neaps for the world\n"
    "       tide database @neaps/tide-database, with --verbose for node's own words when\n"
    "       reading it fails; also --help, --version)\n"
    "STATION is an exact name, a part of one name, or '#record' from the list (quoted:\n"
    "a shell takes an unquoted # for the start of a comment). A subordinate station is\n"
    "derived from its reference station's constants by its differences. --metric stores\n"
    "heights in metres and currents in metres per second. LAT,LON in degrees, north and\n"
    "east positive (--near=LAT,LON for a negative latitude, or --near LAT LON). With\n"
    "--db neaps, STATION is an id (ticon/brest-822-fra-uhslc_fd), a name, or words of its\n"
    "name, region and country (\"aberdeen scotland\"); --list marks stations not for\n"
    "commercial use. --list marks the stations an import would refuse, with the reason.\n"
    "Without --db, a name xtide-data does not name by itself is also looked for in the\n"
    "world tide database when it is installed; a name matching nothing gets spellings.\n"
    "Exit status: 0 done, 1 a database, station or file that cannot be read or written\n"
    "(nothing changed), 2 a usage error, 128 + the signal after SIGINT, SIGTERM, SIGHUP\n"
    "or SIGQUIT.\n";

namespace {

// A position "LAT,LON" in degrees; nothing when it is not two numbers in range.
std::optional<std::pair<double, double>> parse_position(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  // Non-finite values are turned away here because the range test below would let a NaN through:
  // its comparisons with a NaN are false.
  auto number = [](const std::string& part) -> std::optional<double> {
    const std::optional<double> value = scan_number(part, {});
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
  };
  const auto latitude = number(text.substr(0, comma));
  const auto longitude = number(text.substr(comma + 1));
  // Longitudes up to 360 either way are accepted, so 350 and -10 both pass for the same meridian;
  // the value is kept as typed. "48.4,-4.5" passes and "95,0" does not.
  if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 360)
    return std::nullopt;
  return std::pair{*latitude, *longitude};
}

}  // namespace

// When --db, --as or --near is repeated the last value stands, while station names add up.
VelimportOptions parse_velimport_options(const std::vector<std::string>& arguments) {
  VelimportOptions o;
  std::optional<std::string> near_text;
  const std::size_t argc = arguments.size();
  for (std::size_t i = 0; i < argc; ++i) {
    const std::string& arg = arguments[i];
    // Takes the next argument whatever it starts with, so a negative latitude is accepted, and
    // moves `i` on so that the loop does not read it again.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return arguments[++i];
    };
    // Digits alone, at most six of them, so the largest count is 999999 and atoi cannot overflow.
    // A signed number is no count and ends up among the station names.
    auto is_count = [](const std::string& text) {
      return !text.empty() && text.size() < 7 &&
             text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (arg == "--help") {
      // Nothing after it is read: "--help --bogus" asks for help, while "--bogus --help" is a
      // usage error.
      o.help = true;
      return o;
    } else if (arg == "--version") {
      o.version = true;
      return o;
    } else if (arg == "--list") {
      o.list = true;
      // The text is optional, so a following option is left for the loop: "--list --db FILE" lists
      // everything in FILE. Just one word is taken; the second of two unquoted words becomes a
      // station name and is refused after the loop.
      if (i + 1 < argc && arguments[i + 1].rfind("--", 0) != 0) o.list_text = arguments[++i];
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--metric") {
      o.metric = true;
    } else if (arg == "--near" || arg.starts_with("--near=")) {
      // The 7 is the length of "--near=". With nothing after the sign the text is empty, and it is
      // refused when the position is parsed.
      near_text = arg == "--near" ? value() : std::optional(arg.substr(7));
      if (!near_text) throw UsageError("--near needs a position LAT,LON");
      // "--near LAT LON" as well as "--near LAT,LON": a latitude without its comma takes the
      // number after it (a negative longitude too) as the longitude.
      if (arg == "--near" && near_text->find(',') == std::string::npos && i + 1 < argc &&
          scan_number(arguments[i + 1], {}))
        *near_text += "," + arguments[++i];
      // In "--near 57.1 -2.1 5" the first two numbers have been joined to "57.1,-2.1" by now,
      // leaving 5 as the count.
      if (i + 1 < argc && is_count(arguments[i + 1]))
        o.near_count = std::atoi(arguments[++i].c_str());
      // Catches an N of 0, which passes as a count; without an N the default of 10 stands.
      if (o.near_count < 1) throw UsageError("--near: N is at least 1");
    } else if (arg == "--db") {
      o.database = value();
      if (!o.database) throw UsageError("--db needs a file name");
    } else if (arg == "--as") {
      o.as_name = value();
      if (!o.as_name) throw UsageError("--as needs a data file name");
    } else if (arg.rfind("--", 0) == 0) {
      throw UsageError("unknown option " + arg);
    } else {
      // A word with a single leading dash also lands here, as a station name.
      o.wanted.push_back(arg);
    }
  }
  if (near_text) {
    o.near_position = parse_position(*near_text);
    if (!o.near_position)
      throw UsageError("--near " + *near_text +
                       ": a position is LAT,LON in degrees (latitude -90 to 90)");
    if (o.list || !o.wanted.empty() || o.as_name || o.metric)
      throw UsageError("--near goes alone (with --db at most)");
  }
  if (o.list && !o.wanted.empty()) throw UsageError("--list takes one TEXT");
  // With both options present, the message names --as.
  if (o.list && (o.as_name || o.metric))
    throw UsageError(std::string(o.as_name ? "--as" : "--metric") +
                     " goes with an import, not with --list");
  if (!o.list && !near_text && o.wanted.empty())
    throw UsageError("name a station to import, or --list");
  // One name cannot serve several files. --metric has no such limit and applies to every station
  // named.
  if (o.as_name && o.wanted.size() > 1) throw UsageError("--as names the file of one station");
  return o;
}
