/*
 * Turns the words of the command line into a VelfitOptions, or throws VelfitUsageError at the
 * first one it cannot take. One pass over the words fills the reading, analysis, output and
 * station settings, and small helpers check numbers, name lists, inferences and data file names as
 * they come. Conditions that join several options are tested after the pass, so options may stand
 * in any order. No file is opened here: paths are only noted, for run_velfit and its caller to
 * use. The help text stands at the end.
 */
#include "tools/velfit/velfit_options.h"

#include <charconv>
#include <cmath>

namespace {

// The whole of `text` must be one number: from_chars stops at the first character that does not
// fit, so "1.5h" leaves ptr short of end and is refused. An empty text, a leading blank and a
// value too large for a double are refused too.
double number_argument(const std::string& option, const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars does not take a leading '+', so "+5" is read from its second character.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // from_chars accepts "inf" and "nan", hence isfinite: a NaN would slip through range checks such
  // as abs(x) > 90, which are false for it.
  if (ec != std::errc() || ptr != end || !std::isfinite(value))
    throw VelfitUsageError(option + " " + text + ": not a number");
  return value;
}

// Commas and blanks both separate names, and empty pieces are dropped: "M2, S2,,N2" gives M2, S2
// and N2, and an empty text gives an empty list.
std::vector<std::string> name_list(const std::string& text) {
  std::vector<std::string> names;
  std::string name;
  // The comma added here ends the last name as well, so nothing is left in `name` after the loop.
  for (char c : text + ",") {
    if (c == ',' || c == ' ') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  return names;
}

// NAME=REFERENCE:RATIO:PHASE, e.g. K2=S2:0.27:1.5.
GivenInference inference_argument(const std::string& text) {
  // For K2=S2:0.27:1.5 the marks are found at 2, 5 and 10, which cuts the text into K2, S2, 0.27
  // and 1.5. The search for the first colon starts at the equals sign, so a colon before it is not
  // taken for a separator.
  const std::size_t equals = text.find('=');
  const std::size_t colon1 = text.find(':', equals == std::string::npos ? 0 : equals);
  const std::size_t colon2 = colon1 == std::string::npos ? colon1 : text.find(':', colon1 + 1);
  if (equals == std::string::npos || colon1 == std::string::npos || colon2 == std::string::npos)
    throw VelfitUsageError("--infer " + text +
                           ": write NAME=REFERENCE:RATIO:PHASE (K2=S2:0.27:1.5)");
  GivenInference inference;
  inference.name = text.substr(0, equals);
  inference.reference = text.substr(equals + 1, colon1 - equals - 1);
  inference.amplitude_ratio =
      number_argument("--infer", text.substr(colon1 + 1, colon2 - colon1 - 1));
  inference.phase_offset_degrees = number_argument("--infer", text.substr(colon2 + 1));
  // A ratio of 0 is accepted and a negative one refused; the phase offset may be any finite
  // number.
  if (inference.name.empty() || inference.reference.empty() || inference.amplitude_ratio < 0)
    throw VelfitUsageError("--infer " + text +
                           ": write NAME=REFERENCE:RATIO:PHASE (K2=S2:0.27:1.5)");
  return inference;
}

// With dots and slashes refused, the name can bring neither an extension nor a directory. The cast
// is needed because std::isalnum is undefined for a negative char, which a non-ASCII byte is where
// char is signed.
bool valid_data_file_name(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

}  // namespace

// An option given twice keeps its last value, except --exclude and --infer, which add to what is
// there. --help does not end the pass, so a wrong word after it still throws.
VelfitOptions parse_velfit_options(const std::vector<std::string>& arguments) {
  VelfitOptions o;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Takes the next word whatever it looks like, so "--offset -5" reads -5 as the value and not
    // as an option. It moves `i` on, so call it once per value; `a` still refers to the option's
    // own word.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw VelfitUsageError(a + " needs a value");
      return arguments[++i];
    };
    // The order of the chain's end matters: the unknown-option test follows every known option,
    // and only what passes it is taken as the record. A lone "-" passes as a file name.
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--column")
      o.reading.value_column = value();
    else if (a == "--speed")
      o.reading.speed_column = value();
    else if (a == "--direction")
      o.reading.direction_column = value();
    else if (a == "--east")
      o.reading.east_column = value();
    else if (a == "--north")
      o.reading.north_column = value();
    else if (a == "--units")
      o.reading.units = value();
    else if (a == "--zone")
      o.reading.zone = value();
    else if (a == "--rayleigh") {
      // The factor is checked at once, so the analysis is not handed a zero or negative one from
      // here.
      o.analysis.rayleigh = number_argument(a, value());
      if (o.analysis.rayleigh <= 0) throw VelfitUsageError("--rayleigh: a factor above 0");
    } else if (a == "--constituents")
      o.analysis.constituents = name_list(value());
    else if (a == "--exclude") {
      for (const std::string& n : name_list(value())) o.analysis.excluded.push_back(n);
    } else if (a == "--no-rayleigh")
      o.analysis.rayleigh_rule = false;
    else if (a == "--trend")
      o.analysis.trend = true;
    else if (a == "--robust")
      o.analysis.robust = true;
    else if (a == "--low-pass")
      o.analysis.low_pass = true;
    else if (a == "--varying-noise")
      o.analysis.varying_noise = true;
    else if (a == "--no-infer")
      o.analysis.infer = false;
    else if (a == "--infer")
      o.analysis.given_inferences.push_back(inference_argument(value()));
    else if (a == "--factors") {
      // The three words are matched exactly, case included; without the option the default of
      // AnalysisOptions stands.
      const std::string& f = value();
      if (f == "yearly")
        o.analysis.factors = FactorConvention::yearly;
      else if (f == "middle")
        o.analysis.factors = FactorConvention::record_middle;
      else if (f == "monthly")
        o.analysis.factors = FactorConvention::monthly;
      else
        throw VelfitUsageError("--factors " + f + ": yearly, middle or monthly");
    } else if (a == "--flood") {
      o.analysis.flood_hint_degrees = number_argument(a, value());
    } else if (a == "--json")
      o.json = true;
    else if (a == "--output" || a == "-o")
      o.output = value();
    else if (a == "--store") {
      // The name is checked while parsing, so a bad one is refused before the record is read and
      // fitted.
      o.store = value();
      if (!valid_data_file_name(*o.store))
        throw VelfitUsageError(
            "--store " + *o.store +
            ": a data file name is 1 to 8 letters, digits, _ or - (no extension)");
    } else if (a == "--replace")
      o.replace = true;
    else if (a == "--name")
      o.name = value();
    else if (a == "--position") {
      // Cut at the first comma: "40.7,-74" gives latitude 40.7 and longitude -74. A blank after
      // the comma is refused, because number_argument takes none. Both limits are inclusive, so 90
      // and 180 pass.
      const std::string& p = value();
      const std::size_t comma = p.find(',');
      if (comma == std::string::npos)
        throw VelfitUsageError("--position " + p + ": LATITUDE,LONGITUDE in degrees");
      o.latitude_deg = number_argument(a, p.substr(0, comma));
      o.longitude_deg = number_argument(a, p.substr(comma + 1));
      if (std::abs(*o.latitude_deg) > 90 || std::abs(*o.longitude_deg) > 180)
        throw VelfitUsageError("--position " + p +
                               ": latitude within 90, longitude within 180 degrees");
    } else if (a == "--tz")
      o.time_zone = value();
    else if (a == "--offset") {
      // Fractions of an hour are allowed, such as 5.5, and so are the limits -14 and 14
      // themselves.
      o.standard_offset_hours = number_argument(a, value());
      if (std::abs(*o.standard_offset_hours) > 14)
        throw VelfitUsageError("--offset: hours east within 14");
    } else if (a == "--datum")
      o.datum = value();
    else if (a == "--graph") {
      // The ending is compared in lower case only, so "fit.PNG" is refused. run_velfit picks the
      // format by the same ending and draws SVG for whatever is not .png, so a new format must be
      // added in both places.
      o.graph = value();
      if (!o.graph->ends_with(".svg") && !o.graph->ends_with(".png"))
        throw VelfitUsageError("--graph " + *o.graph + ": a file ending in .svg or .png");
    } else if (!a.empty() && a[0] == '-' && a != "-")
      throw VelfitUsageError("unknown option " + a);
    else if (o.file.empty())
      o.file = a;
    else
      throw VelfitUsageError("one record at a time: " + o.file + " and " + a);
  }
  // Help and version need no record, so they are let through without one.
  if (o.file.empty() && !o.help && !o.version)
    throw VelfitUsageError("no record of readings given (velfit FILE; --help)");
  // The monthly convention's months are those of the epochs' standard time.
  if (o.standard_offset_hours) o.analysis.month_clock_hours = *o.standard_offset_hours;
  // Tested only now, since --name may come after --store.
  if (o.store && o.name.empty()) throw VelfitUsageError("--store needs the station's --name");
  return o;
}

// Keep this in step with the chain in parse_velfit_options: nothing ties the two together. The
// header's extern declaration gives this const external linkage, without which other source files
// could not link to it.
const char* const velfit_help_text =
    R"(Usage: velfit FILE [options]
A station from a record of readings, by harmonic analysis (least squares, as T_TIDE).

Reading the record (CSV with a header line):
  --column NAME        the height column (needed when there are several)
  --speed NAME --direction NAME
                       a current by speed and direction (toward, degrees true)
  --east NAME --north NAME
                       a current by its east and north components
  --units U            m, ft, cm, mm; kn, m/s, cm/s (when the header names none)
  --zone Z             the zone of times without one: UTC, an offset (-05:00) or
                       a zone's name (America/New_York, with its daylight saving)
The fit:
  --rayleigh R         keep constituents R / length apart (default 1)
  --constituents LIST  choose among these (M2,S2,N2,K1,O1; "station": the 37 of
                       the station files); default: some 70 of the catalogue
  --no-rayleigh        fit every one of --constituents, however close
  --exclude LIST       never fit these (Mm,MSf,Mf in a month with a surge)
  --no-infer           do not infer what the record cannot resolve
  --infer N=REF:RATIO:PHASE
                       infer N from REF at that amplitude ratio and phase offset
  --trend              fit a linear trend too
  --robust             reweighted least squares (Cauchy weights), for surges
  --low-pass           take the non-tidal level (Godin's 24-24-25 h low-pass)
                       out with the fit; long-period constituents go to it
  --varying-noise      weigh each reading by its noise, estimated over three days
                       from the residual (a storm's days count less)
  --factors yearly|middle|monthly
                       node factors per calendar year (default), at the record's
                       middle, or per month of --offset's standard time (velmar's)
  --flood DEG          a current's flood direction, roughly (default: the stronger end)
Output:
  --json               the report as JSON
  -o, --output FILE    the report to FILE
  --graph FILE         readings, fit and residual as .svg or .png
  --store NAME         store the station as NAME.TID (NAME.CUR) in this directory
  --replace            replace a stored data file of that name
  --name TEXT          the station's name (needed with --store)
  --position LAT,LON   degrees, north and east positive
  --tz ZONE            the station's IANA time zone, for the facts
  --offset HOURS       hours east of the local standard time the epochs refer to
  --datum TEXT         the datum the readings are heights above
  --help, --version
)";
