/*
 * Writes a finished analysis as text or as JSON, appending to one string from the record through
 * the fit to the constituents. Both reports read the same ReportInput and dereference its record,
 * result and options, so all three pointers must be set; an empty `stored` just leaves that part
 * out. The text rounds for reading and shortens a long list of gaps, while the JSON lists them in
 * full. Constituents are printed in the order the result holds them, so any sorting has to be done
 * before.
 */
#include "tools/velfit/analysis_report.h"

#include <cmath>
#include <cstdio>

#include "analysis/reading_time.h"

namespace {

std::string format(const char* pattern, double value) {
  // The pattern must take exactly one double. A result longer than 63 characters is cut by
  // snprintf instead of overrunning the buffer.
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // An escape is six characters and its terminator, which fits in eight bytes.
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      out += e;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A number for JSON: 9 significant digits; an infinite one (a noise-free SNR) as null.
std::string json_number(double value) {
  // NaN becomes null as well, since JSON has no literal for either.
  if (!std::isfinite(value)) return "null";
  return format("%.9g", value);
}

std::string iso_text(double utc_seconds) {
  // floor keeps the time of day from going negative before the epoch: -1 second is day -1 and
  // 86399 seconds, 23:59:59, where truncation would give day 0 and -1 second.
  const double day = std::floor(utc_seconds / 86400.0);
  const CivilDate d = civil_from_days(static_cast<long>(day));
  const long seconds = std::lround(utc_seconds - day * 86400.0);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02ld:%02ld:%02ldZ", d.year, d.month, d.day,
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string factors_words(FactorConvention convention) {
  switch (convention) {
    case FactorConvention::yearly:
      return "node factors and arguments per calendar year (UTC): V0 at its start, u and f at "
             "its middle";
    case FactorConvention::monthly:
      return "node factors and arguments per calendar month, as the station files' own "
             "prediction takes them";
    // This case leaves the switch for the final return, which also gives the function a result on
    // every path. Without a default label, compilers can warn about an enumerator added later.
    case FactorConvention::record_middle:
      break;
  }
  return "node factors and arguments at the record's middle";
}

// Serves both the sampling step and the whole span, so the unit follows the size: 600 s is "10
// min", 90 s is "90 s", 5400 s is "1.50 h", and 172800 s, no longer under two days, is "2.0 days".
std::string duration_text(double seconds) {
  if (seconds < 3600 && std::fmod(seconds, 60.0) == 0) return format("%.0f min", seconds / 60);
  if (seconds < 3600) return format("%.0f s", seconds);
  if (seconds < 86400 * 2) return format("%.2f h", seconds / 3600);
  return format("%.1f days", seconds / 86400);
}

}  // namespace

std::string utc_text(double utc_seconds) {
  const double day = std::floor(utc_seconds / 86400.0);
  const CivilDate d = civil_from_days(static_cast<long>(day));
  const double within = utc_seconds - day * 86400.0;
  const long seconds = std::lround(within);
  char text[48];
  // The test is made on the rounded second, so 43199.9999 s into the day prints as 12:00, without
  // a stray ":00" for seconds.
  if (seconds % 60 == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02ld:%02ld UTC", d.year, d.month, d.day,
                  seconds / 3600, seconds / 60 % 60);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02ld:%02ld:%02ld UTC", d.year, d.month, d.day,
                  seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string analysis_text_report(const ReportInput& in) {
  const ReadingRecord& record = *in.record;
  const AnalysisResult& r = *in.result;
  const std::string& u = r.units;
  std::string s;
  s += "Analysis of " + in.record_name + ", " + record.value_column + "\n";
  s += "Record: " + utc_text(r.start_utc_seconds) + " to " + utc_text(r.end_utc_seconds) + ", " +
       duration_text(r.end_utc_seconds - r.start_utc_seconds) + ", " +
       std::to_string(r.reading_count) + " readings every " + duration_text(record.step_seconds) +
       "\n";
  // The readings lost in gaps are summed over the gaps; values missing from rows that are present
  // are a separate count, printed after it.
  long missing_in_gaps = 0;
  for (const ReadingGap& g : record.gaps) missing_in_gaps += g.missing_count;
  s += "  gaps: " + std::to_string(record.gaps.size()) + " (" + std::to_string(missing_in_gaps) +
       " readings' time)";
  s += ", missing values: " + std::to_string(record.missing_values);
  s += ", exact repeats dropped: " + std::to_string(record.repeats_dropped);
  s += ", rows refused: " + std::to_string(record.rejected.size()) +
       (record.reordered ? ", rows sorted by time" : "") + "\n";
  // A zone by name: its daylight saving was applied, and the repeated hour's readings
  // placed by the rows' order.
  if (record.zone.find('/') != std::string::npos)
    s += "  times read on " + record.zone + "'s clock (daylight saving as its zone data say); " +
         std::to_string(record.repeated_hour_placed) +
         " reading(s) of a repeated hour placed by the rows' order\n";
  // The text stops after ten gaps and counts the rest: 13 gaps give ten lines and "... 3 more
  // gaps".
  for (std::size_t i = 0; i < record.gaps.size() && i < 10; ++i)
    s += "  gap " + utc_text(record.gaps[i].from_utc_seconds) + " to " +
         utc_text(record.gaps[i].to_utc_seconds) + "\n";
  if (record.gaps.size() > 10)
    s += "  ... " + std::to_string(record.gaps.size() - 10) + " more gaps\n";
  // Refused rows are not shortened like the gaps, so that each can be found in the record by its
  // line number.
  for (const RejectedRow& row : record.rejected)
    s += "  line " + std::to_string(row.line) + ": " + row.reason + "\n";

  int inferred = 0;
  // The flag adds as 0 or 1, and the fitted count is what remains: 12 constituents with 3 inferred
  // read "9 constituents fitted, 3 inferred".
  for (const FittedConstituent& c : r.constituents) inferred += c.inferred;
  const int fitted = static_cast<int>(r.constituents.size()) - inferred;
  s += "Fit: " + std::to_string(fitted) + " constituents fitted";
  // An empty list in the options means that the Rayleigh rule made the choice. With a list given,
  // its R is left out here, though the JSON still carries it.
  if (in.options->constituents.empty())
    s += " (Rayleigh rule, R = " + format("%g", in.options->rayleigh) + ")";
  s += ", " + std::to_string(inferred) + " inferred; " + r.constituent_source + "\n";
  // The two flags give four wordings. varying_noise is tested first and adds the robust part
  // itself; plain least squares is named when both are off.
  s += "  " + factors_words(r.factors) +
       (in.options->varying_noise
            ? (in.options->robust ? "; weighted by the noise in time, robust (Cauchy weights)"
                                  : "; weighted by the noise in time")
        : in.options->robust ? "; robust (Cauchy weights)"
                             : "; least squares") +
       "\n";
  if (in.options->low_pass)
    s += "  non-tidal level (Godin's low-pass) taken out: RMS " + format("%.4f", r.non_tidal_rms) +
         " " + u + "; long-period constituents left to it\n";
  // The axis is optional, so a result without one gets no line. The minor share is a fraction, and
  // 0.034 prints as 3.4 %.
  if (r.axis)
    s += "Current: flood " + format("%.0f", r.axis->flood_azimuth_degrees) + " deg, ebb " +
         format("%.0f", r.axis->ebb_azimuth_degrees) + " deg true; the minor axis holds " +
         format("%.1f", 100 * r.axis->minor_share) + " % of the variance\n";
  s += (r.kind == ReadingKind::current ? "Mean current along the axis " : "Mean level ") +
       format("%.4f", r.mean) + " " + u + " +- " + format("%.4f", r.mean_interval) + "\n";
  if (in.options->trend) s += "Trend " + format("%.4f", r.trend_per_year) + " " + u + " a year\n";
  s += "Residual RMS " + format("%.4f", r.residual_rms) + " " + u + "; the tide explains " +
       format("%.2f", 100 * r.explained_variance) + " % of the variance\n";
  if (!r.unresolved.empty()) {
    s += "Not resolved:";
    for (const std::string& n : r.unresolved) s += " " + n;
    s += "\n";
  }
  s += "\nConstituent     Speed    Amplitude      +-95%   Phase G    +-95%        SNR\n";
  // The unit is padded on the left to nine columns, so "m" gets eight spaces. The size test comes
  // before the subtraction because 9 - u.size() is unsigned and would wrap to a huge count for a
  // longer unit.
  s += "              deg/h   " + std::string(u.size() < 9 ? 9 - u.size() : 0, ' ') + u +
       "                    deg\n";
  for (const FittedConstituent& c : r.constituents) {
    char line[160];
    // The strings made by format and by the concatenation are temporaries. They live until the end
    // of this call, so their c_str() pointers must not be stored and used after it. The column
    // widths have to match the two heading lines above.
    std::snprintf(line, sizeof line, "%-10s %10.6f %11.4f %10.4f %9.2f %8.2f %10s%s\n",
                  c.name.c_str(), c.speed_degrees_per_hour, c.amplitude, c.amplitude_interval,
                  c.phase_degrees, c.phase_interval,
                  std::isfinite(c.snr) ? format("%.1f", c.snr).c_str() : "inf",
                  c.inferred ? ("  inferred from " + c.inferred_from).c_str() : "");
    s += line;
  }
  if (!in.stored.empty()) s += "\nStored " + in.stored + "\n";
  return s;
}

// The JSON is put together by hand, so its commas depend on the order of the appends. Optional
// parts, such as the axis and the stored file, bring their own leading comma and can be absent
// without breaking the syntax; a new key must do the same.
std::string analysis_json_report(const ReportInput& in) {
  const ReadingRecord& record = *in.record;
  const AnalysisResult& r = *in.result;
  std::string s = "{\n";
  s += "  \"record\": {\"file\": " + json_string(in.record_name) +
       ", \"column\": " + json_string(record.value_column) +
       ", \"kind\": " + json_string(r.kind == ReadingKind::current ? "current" : "height") +
       ", \"units\": " + json_string(r.units) + ",\n";
  s += "    \"start\": " + json_string(iso_text(r.start_utc_seconds)) +
       ", \"end\": " + json_string(iso_text(r.end_utc_seconds)) +
       ", \"readings\": " + std::to_string(r.reading_count) +
       ", \"step_seconds\": " + json_number(record.step_seconds) + ",\n";
  s += "    \"missing_values\": " + std::to_string(record.missing_values) +
       ", \"repeats_dropped\": " + std::to_string(record.repeats_dropped) +
       ", \"reordered\": " + (record.reordered ? "true" : "false") +
       ", \"zone\": " + json_string(record.zone) +
       ", \"repeated_hour_placed\": " + std::to_string(record.repeated_hour_placed) + ",\n";
  s += "    \"gaps\": [";
  // The separator goes before each item but the first, which leaves an empty list as []. It is
  // wrapped in std::string because two character pointers cannot be added.
  for (std::size_t i = 0; i < record.gaps.size(); ++i)
    s += std::string(i ? ", " : "") +
         "{\"from\": " + json_string(iso_text(record.gaps[i].from_utc_seconds)) +
         ", \"to\": " + json_string(iso_text(record.gaps[i].to_utc_seconds)) +
         ", \"missing\": " + std::to_string(record.gaps[i].missing_count) + "}";
  s += "],\n    \"rejected\": [";
  for (std::size_t i = 0; i < record.rejected.size(); ++i)
    s += std::string(i ? ", " : "") + "{\"line\": " + std::to_string(record.rejected[i].line) +
         ", \"reason\": " + json_string(record.rejected[i].reason) + "}";
  s += "]},\n";
  s += "  \"fit\": {\"constituent_source\": " + json_string(r.constituent_source) +
       ", \"factors\": " +
       json_string(r.factors == FactorConvention::yearly    ? "yearly"
                   : r.factors == FactorConvention::monthly ? "monthly"
                                                            : "record_middle") +
       ", \"rayleigh\": " + json_number(in.options->rayleigh) +
       ", \"robust\": " + (in.options->robust ? "true" : "false") +
       ", \"varying_noise\": " + (in.options->varying_noise ? "true" : "false") +
       ", \"low_pass\": " + (in.options->low_pass ? "true" : "false") +
       ", \"non_tidal_rms\": " + json_number(r.non_tidal_rms) +
       ",\n    \"mean\": " + json_number(r.mean) +
       ", \"mean_interval\": " + json_number(r.mean_interval) +
       ", \"trend_per_year\": " + json_number(r.trend_per_year) +
       ", \"residual_rms\": " + json_number(r.residual_rms) +
       ", \"explained_variance\": " + json_number(r.explained_variance) +
       ",\n    \"unresolved\": [";
  for (std::size_t i = 0; i < r.unresolved.size(); ++i)
    s += std::string(i ? ", " : "") + json_string(r.unresolved[i]);
  s += "]";
  // Without an axis these three keys are missing, not null, so a reader must test for them.
  if (r.axis)
    s += ",\n    \"flood_azimuth\": " + json_number(r.axis->flood_azimuth_degrees) +
         ", \"ebb_azimuth\": " + json_number(r.axis->ebb_azimuth_degrees) +
         ", \"minor_axis_share\": " + json_number(r.axis->minor_share);
  s += "},\n  \"constituents\": [\n";
  for (std::size_t i = 0; i < r.constituents.size(); ++i) {
    const FittedConstituent& c = r.constituents[i];
    // An infinite SNR arrives as null here, where the text prints "inf". `inferred_from` is
    // present just for inferred constituents, and the comma after the brace is left out for the
    // last one, as JSON allows no trailing comma.
    s += "    {\"name\": " + json_string(c.name) +
         ", \"speed\": " + json_number(c.speed_degrees_per_hour) +
         ", \"amplitude\": " + json_number(c.amplitude) +
         ", \"amplitude_interval\": " + json_number(c.amplitude_interval) +
         ", \"phase\": " + json_number(c.phase_degrees) +
         ", \"phase_interval\": " + json_number(c.phase_interval) +
         ", \"snr\": " + json_number(c.snr) + ", \"inferred\": " + (c.inferred ? "true" : "false") +
         (c.inferred ? ", \"inferred_from\": " + json_string(c.inferred_from) : "") + "}" +
         (i + 1 < r.constituents.size() ? "," : "") + "\n";
  }
  s += "  ]";
  if (!in.stored.empty()) s += ",\n  \"stored\": " + json_string(in.stored);
  s += "\n}\n";
  return s;
}
