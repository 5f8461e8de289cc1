// velfit run as a user runs it: NOAA's Mayport record stored as a station that the monthly
// prediction (velmar's method) and veltide predict from, the JSON report read by Python,
// the graph, a current's principal axis, and the records and options it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "analysis/readings_csv.h"
#include "analysis/tidal_analysis.h"
#include "e2e/program_run.h"
#include "forecast/monthly_prediction.h"
#include "harmonic/constituent_catalogue.h"
#include "prediction/station_data.h"
#include "stationfiles/station_facts.h"
#include "stationfiles/station_list.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
const fs::path mayport_csv =
    fs::path(VELMAR_GROUNDTRUTH) / "8720218_mayport" / "CO-OPS_8720218_wl.csv";

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool have_mayport() {
  if (fs::exists(mayport_csv)) return true;
  if (std::getenv("CI")) ADD_FAILURE() << "missing " << mayport_csv;
  return false;
}

// NOAA's Predicted column, analysed among the station files' 37 and stored: the stored
// station, loaded as velmar loads it and predicted month by month with velmar's factors in
// local standard time (UTC-5), gives the fit's own curve within 3 mm RMS: the epochs moved
// to the zone and stored with their sign reversed, and Z0, are right.
TEST(VelfitProgram, StoredStationPredictsTheFitInVelmarAndVeltide) {
  if (!have_mayport()) GTEST_SKIP();
  ScratchDirectory scratch;
  fs::copy_file(mayport_csv, "mayport.csv");
  const ProgramRun run = run_program_headless(
      {VELFIT_BINARY, "--column", "Predicted", "--constituents", "station", "--store", "MAYPORT",
       "--name", "Mayport (Bar Pilots Dock), FL", "--position", "30.3982,-81.4279", "--tz",
       "America/New_York", "--datum", "Mean Sea Level", "mayport.csv"},
      "");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Stored MAYPORT.TID"), std::string::npos) << run.out;
  const StationListing list = read_station_list(0);
  ASSERT_EQ(list.titles.size(), 1u);
  EXPECT_TRUE(list.titles[0].starts_with("Mayport (Bar Pilots Dock), FL   ")) << list.titles[0];
  EXPECT_NE(list.titles[0].find("MAYPORT.TID"), std::string::npos);

  const LoadedStationData loaded = load_station("MAYPORT.TID", 0);
  ASSERT_EQ(loaded.outcome, StationLoad::loaded);
  const StationFacts facts = read_station_facts(file_text("MAYPORT.TID"));
  EXPECT_EQ(facts.zone, "America/New_York");
  EXPECT_EQ(facts.standard_offset_hours, -5.0);
  EXPECT_EQ(facts.datum, "Mean Sea Level");
  EXPECT_EQ(facts.source, "analysis of mayport.csv, 2019-08-15 to 2019-09-15");
  // Every fitted constituent in the facts, largest first, and the inferred ones named.
  ASSERT_GE(facts.constituents.size(), 30u);
  EXPECT_EQ(facts.constituents[0].name, "M2");
  EXPECT_NEAR(facts.constituents[0].amplitude, 0.667, 0.005);
  EXPECT_NE(file_text("MAYPORT.TID").find("\r\nINFERRED_CONSTITUENTS "), std::string::npos);
  EXPECT_NE(file_text("MAYPORT.TID").find(" K2:S2"), std::string::npos);

  // The fit itself, in the library, for its curve.
  ReadingsOptions options;
  options.value_column = "Predicted";
  AnalysisOptions analysis;
  analysis.constituents = {"station"};
  const AnalysisResult fit = analyse_readings(read_readings_csv(file_text("mayport.csv"), options),
                                              catalogue_constituent_source(), analysis);
  MonthlyPrediction prediction = monthly_prediction(loaded.station, -5.0);
  double sum_squares = 0;
  for (std::size_t i = 0; i < fit.times.size(); ++i) {
    const double fitted = fit.values[i] - fit.solution.residual[i];
    const double d = prediction_at_time(prediction, fit.times[i]).tide_value - fitted;
    sum_squares += d * d;
  }
  const double rms = std::sqrt(sum_squares / static_cast<double>(fit.times.size()));
  std::printf("stored station against the fit: RMS %.4f m\n", rms);
  EXPECT_LT(rms, 0.003);

  // veltide predicts from it at once, on the station's clock and datum.
  const ProgramRun veltide =
      run_program_headless({VELTIDE_BINARY, "--from", "2019-09-20", "--days", "1", "MAYPORT"}, "");
  EXPECT_EQ(veltide.status, 0) << veltide.err;
  EXPECT_NE(veltide.out.find("metres above Mean Sea Level"), std::string::npos) << veltide.out;
  EXPECT_NE(veltide.out.find("EDT"), std::string::npos) << veltide.out;
  // ... from the whole fitted set in its facts, by calendar years as the fit took them: its
  // six-minute values of the record's month are the fit's curve, to the printed centimetre.
  const ProgramRun month =
      run_program_headless({VELTIDE_BINARY, "--from", "2019-08-15", "--to", "2019-09-15", "--step",
                            "6m", "--format", "csv", "--zone", "utc", "-o", "month.csv", "MAYPORT"},
                           "");
  ASSERT_EQ(month.status, 0) << month.err;
  ReadingsOptions value;
  value.value_column = "value";
  value.units = "m";
  const ReadingRecord predicted = read_readings_csv(file_text("month.csv"), value);
  ASSERT_EQ(predicted.readings.size(), fit.times.size());
  double veltide_squares = 0;
  for (std::size_t i = 0; i < fit.times.size(); ++i) {
    ASSERT_EQ(predicted.readings[i].utc_seconds, fit.times[i]);
    const double d = predicted.readings[i].value - (fit.values[i] - fit.solution.residual[i]);
    veltide_squares += d * d;
  }
  const double veltide_rms = std::sqrt(veltide_squares / static_cast<double>(fit.times.size()));
  std::printf("veltide from the stored station against the fit: RMS %.4f m\n", veltide_rms);
  EXPECT_LT(veltide_rms, 0.0035);

  // Stored again: refused without --replace, replaced with it and listed once.
  const std::vector<std::string> again = {VELFIT_BINARY,
                                          "--column",
                                          "Predicted",
                                          "--store",
                                          "MAYPORT",
                                          "--name",
                                          "Mayport (Bar Pilots Dock), FL",
                                          "--position",
                                          "30.3982,-81.4279",
                                          "mayport.csv"};
  const ProgramRun refused = run_program_headless(again, "");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
  std::vector<std::string> replace = again;
  replace.push_back("--replace");
  EXPECT_EQ(run_program_headless(replace, "").status, 0);
  EXPECT_EQ(read_station_list(0).titles.size(), 1u);
}

TEST(VelfitProgram, JsonReportReadsAsJsonAndGraphShowsThreeCurves) {
  if (!have_mayport()) GTEST_SKIP();
  ScratchDirectory scratch;
  fs::copy_file(mayport_csv, "mayport.csv");
  const ProgramRun run =
      run_program_headless({VELFIT_BINARY, "--column", "Verified", "--json", "-o", "fit.json",
                            "--graph", "fit.svg", "mayport.csv"},
                           "");
  ASSERT_EQ(run.status, 0) << run.err;
  const ProgramRun python = run_program_headless(
      {"/usr/bin/python3", "-c",
       "import json; r = json.load(open('fit.json')); c = r['constituents'];"
       "assert r['record']['readings'] == 7680, r['record'];"
       "assert c[0]['name'] == 'M2' and abs(c[0]['amplitude'] - 0.667) < 0.03, c[0];"
       "assert all(a['amplitude'] >= b['amplitude'] for a, b in zip(c, c[1:]));"
       "assert any(x['name'] == 'K2' and x['inferred'] and x['inferred_from'] == 'S2' for x in c);"
       "print(len(c))"},
      "");
  EXPECT_EQ(python.status, 0) << python.err;
  const ProgramRun png = run_program_headless(
      {VELFIT_BINARY, "--column", "Verified", "--graph", "fit.png", "mayport.csv"}, "");
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_TRUE(file_text("fit.png").starts_with("\x89PNG\r\n\x1a\n"));
  const std::string svg = file_text("fit.svg");
  for (const char* curve : {"<polyline class=\"readings\"", "<polyline class=\"residual\"",
                            "<polyline class=\"curve\"", ">readings</text>", ">fit</text>"})
    EXPECT_NE(svg.find(curve), std::string::npos) << curve;
}

// The storm options on the command line: the report says how the fit was weighted and
// what the level took, the JSON carries both, the long-period constituents are not
// fitted, and a record too short for the filter is refused with the reason.
TEST(VelfitProgram, LowPassAndVaryingNoiseOptions) {
  if (!have_mayport()) GTEST_SKIP();
  ScratchDirectory scratch;
  fs::copy_file(mayport_csv, "mayport.csv");
  const ProgramRun text = run_program_headless(
      {VELFIT_BINARY, "--column", "Verified", "--low-pass", "--varying-noise", "mayport.csv"}, "");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("; weighted by the noise in time\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  non-tidal level (Godin's low-pass) taken out: RMS 0.1"),
            std::string::npos)
      << text.out;
  for (const char* long_period : {"\nMm ", "\nMSf ", "\nMf ", "\nSa ", "\nSsa "})
    EXPECT_EQ(text.out.find(long_period), std::string::npos) << long_period;
  const ProgramRun json =
      run_program_headless({VELFIT_BINARY, "--column", "Verified", "--low-pass", "--varying-noise",
                            "--json", "-o", "fit.json", "mayport.csv"},
                           "");
  ASSERT_EQ(json.status, 0) << json.err;
  const ProgramRun python =
      run_program_headless({"/usr/bin/python3", "-c",
                            "import json; f = json.load(open('fit.json'))['fit'];"
                            "assert f['low_pass'] and f['varying_noise'] and not f['robust'], f;"
                            "assert 0.1 < f['non_tidal_rms'] < 0.25, f"},
                           "");
  EXPECT_EQ(python.status, 0) << python.err;
  std::string three_days = "Date,Time (GMT),Verified (m)\n";
  for (int hour = 0; hour < 72; ++hour)
    three_days += "2019/08/" + std::to_string(15 + hour / 24) + "," + (hour % 24 < 10 ? "0" : "") +
                  std::to_string(hour % 24) + ":00," +
                  std::to_string(0.6 * std::cos(hour * 0.5059)) + "\n";
  write_file("short.csv", three_days);
  const ProgramRun short_run = run_program_headless({VELFIT_BINARY, "--low-pass", "short.csv"}, "");
  EXPECT_NE(short_run.status, 0);
  EXPECT_NE(short_run.err.find("too short for the low-pass level: it needs four days"),
            std::string::npos)
      << short_run.err;
}

// A current meter's components: a semidiurnal stream along 060/240 degrees true, stronger
// toward 240, with a weaker cross-stream; the axis, the flood end and the minor share
// come back, and the station is stored as a current with its flood and ebb directions.
TEST(VelfitProgram, CurrentOnItsPrincipalAxis) {
  ScratchDirectory scratch;
  std::string csv = "time,east (cm/s),north (cm/s)\n";
  const double axis = 240.0 * std::numbers::pi / 180.0;
  for (int i = 0; i < 30 * 24 * 2; ++i) {
    const double t = i * 1800.0;  // half-hourly from 2021-03-01
    const double hours = t / 3600.0;
    const double along = 80.0 * std::cos(2 * std::numbers::pi * hours / 12.4206012 - 0.7) + 15.0 +
                         20.0 * std::cos(2 * std::numbers::pi * hours / 23.9344696);
    const double across = 8.0 * std::sin(2 * std::numbers::pi * hours / 12.4206012 - 0.7);
    const double east = along * std::sin(axis) + across * std::cos(axis);
    const double north = along * std::cos(axis) - across * std::sin(axis);
    char line[96];
    std::snprintf(line, sizeof line, "2021-03-%02dT%02d:%02d:00Z,%.4f,%.4f\n", 1 + i / 48,
                  (i % 48) / 2, (i % 2) * 30, east, north);
    csv += line;
  }
  write_file("meter.csv", csv);
  const ProgramRun run =
      run_program_headless({VELFIT_BINARY, "--east", "east", "--north", "north", "--store", "METER",
                            "--name", "Test meter", "meter.csv"},
                           "");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Current: flood 240 deg, ebb 60 deg true"), std::string::npos) << run.out;
  // The cross-stream's share of the variance: 8^2 / (80^2 + 20^2 + 8^2) = 0.93 %.
  EXPECT_NE(run.out.find("the minor axis holds 0.9 % of the variance"), std::string::npos)
      << run.out;
  const LoadedStationData loaded = load_station("METER.CUR", 0);
  ASSERT_EQ(loaded.outcome, StationLoad::loaded);
  EXPECT_EQ(loaded.station.station_kind, 1.0);
  EXPECT_EQ(loaded.station.flood_azimuth, 240.0);
  EXPECT_EQ(loaded.station.ebb_azimuth, 60.0);
  // 80 cm/s is 1.555 knots, which the fit reads as M2's f times its amplitude (the record
  // holds no node factor); the permanent current 15 cm/s is 0.292 knots.
  const double f_m2 =
      catalogue_factors_of_year(2021)[static_cast<std::size_t>(*find_catalogue_constituent("M2"))]
          .node_factor;
  EXPECT_NEAR(loaded.station.amplitude[0] * f_m2, 0.80 * 3600 / 1852, 0.001);
  EXPECT_NEAR(loaded.station.z0, 0.15 * 3600 / 1852, 0.002);
}

struct Refusal {
  const char* what;
  std::vector<std::string> arguments;
  const char* file_text;  // written as record.csv when given
  int status;
  const char* message;
};

TEST(VelfitProgram, RefusesWithTheReason) {
  ScratchDirectory scratch;
  const Refusal cases[] = {
      {"no file", {}, nullptr, 2, "no record of readings"},
      {"unknown option", {"--bogus", "record.csv"}, nullptr, 2, "unknown option --bogus"},
      {"store without name", {"--store", "X", "record.csv"}, nullptr, 2, "--name"},
      {"bad store name",
       {"--store", "TOOLONGNAME", "--name", "x", "record.csv"},
       nullptr,
       2,
       "1 to 8 letters"},
      {"graph extension", {"--graph", "x.gif", "record.csv"}, nullptr, 2, ".svg or .png"},
      {"missing file", {"nothere.csv"}, nullptr, 1, "nothere.csv"},
      {"too short",
       {"record.csv"},
       "time,height (m)\n2021-01-01T00:00Z,1\n2021-01-01T01:00Z,2\n2021-01-01T02:00Z,1\n"
       "2021-01-01T03:00Z,0\n",
       1,
       "too short"},
      {"no units", {"record.csv"}, "time,height\n2021-01-01T00:00Z,1\n", 1, "--units"},
      {"every row bad", {"record.csv"}, "time,height (m)\nx,1\ny,2\n", 1, "every row refused"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file_text) write_file("record.csv", c.file_text);
    std::vector<std::string> argv = {VELFIT_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = run_program_headless(argv, "");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists("STALIST.T&C"));
  }
}

// Bad rows are reported by their line numbers and the fit goes on without them.
TEST(VelfitProgram, ReportsEveryBadRowByLine) {
  ScratchDirectory scratch;
  std::string csv = "Date,Time (GMT),Height (ft)\n";
  for (int i = 0; i < 24 * 30; ++i) {
    const double h = 3.0 + 2.5 * std::cos(2 * std::numbers::pi * i / 12.4206012);
    char line[64];
    std::snprintf(line, sizeof line, "2021/03/%02d,%02d:00,%.3f\n", 1 + i / 24, i % 24, h);
    csv += line;
    if (i == 10) csv += "2021/03/01,10:00,9.999\n";  // line 13: the instant of line 12 again
    if (i == 20) csv += "2021/03/01,20:30,high\n";   // line 24
  }
  write_file("record.csv", csv);
  const ProgramRun run = run_program_headless({VELFIT_BINARY, "record.csv"}, "");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("rows refused: 2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  line 13: the instant of line 12 again, with another value\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  line 24: not a number: \"high\" in Height (ft)\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Mean level 3.0000 ft"), std::string::npos) << run.out;
}

}  // namespace
