// A year of hourly heights at Seattle (2020: a leap year, long enough for Sa) made by veltide
// from the database's constants and printed to 0.01 ft, analysed back: every constituent the
// Rayleigh rule keeps whose database amplitude is above 1 mm comes back within the larger of its
// interval and 1 mm in amplitude, and of its interval and 1 degree in Greenwich phase.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/readings_csv.h"
#include "analysis/tidal_analysis.h"
#include "e2e/program_run.h"
#include "support/test_support.h"
#include "tools/databases/harmonic_database.h"

namespace {

constexpr double feet_per_millimetre = 1.0 / 304.8;

TEST(SeattleYear, RecoversTheDatabasesConstants) {
  const std::optional<std::string> database = default_database_path();
  if (!database) {
    if (std::getenv("CI")) FAIL() << "no xtide-data database";
    GTEST_SKIP() << "no xtide-data database";
  }
  ASSERT_TRUE(open_harmonic_database(*database));
  std::optional<DatabaseStation> seattle;
  for (const StationSummary& s : reference_stations())
    if (s.name_utf8 == "Seattle, Puget Sound, Washington")
      seattle = read_database_station(s.record_number);
  ASSERT_TRUE(seattle);
  ASSERT_EQ(seattle->level_units, "feet");

  ScratchDirectory scratch;
  const ProgramRun veltide = run_program_headless(
      {VELTIDE_BINARY, "--from", "2020-01-01", "--to", "2020-12-31", "--step", "1h", "--format",
       "csv", "--zone", "utc", "-o", "seattle.csv", "Seattle, Puget Sound, Washington"},
      "");
  ASSERT_EQ(veltide.status, 0) << veltide.err;
  std::ifstream in("seattle.csv");
  std::stringstream text;
  text << in.rdbuf();
  ReadingsOptions options;
  options.value_column = "value";
  options.units = "ft";
  const ReadingRecord record = read_readings_csv(text.str(), options);
  ASSERT_EQ(record.readings.size(), 8784u);  // 2020, a leap year: long enough for Sa
  const ConstituentSource source = catalogue_constituent_source();
  // veltide predicts month by month in the station's standard time (velmar's factors), or by
  // calendar years (the published tables' factors): the convention of the two whose fit
  // leaves the smaller residual is the one the record was made by, and the constants are
  // read from that fit.
  AnalysisOptions monthly;
  monthly.factors = FactorConvention::monthly;
  monthly.month_clock_hours = seattle->zone_offset_hours;
  const AnalysisResult by_month = analyse_readings(record, source, monthly);
  const AnalysisResult by_year = analyse_readings(record, source, {});
  const AnalysisResult& result = by_month.residual_rms < by_year.residual_rms ? by_month : by_year;
  std::printf("residual RMS %.4f ft by months, %.4f ft by years\n", by_month.residual_rms,
              by_year.residual_rms);
  // The printed hundredths leave 0.003 ft RMS (0.01 / sqrt 12).
  EXPECT_LT(result.residual_rms, 0.004);

  int compared = 0;
  for (const FittedConstituent& c : result.constituents) {
    if (c.inferred) continue;
    const DatabaseConstituent* truth = nullptr;
    for (const DatabaseConstituent& d : seattle->constituents)
      if (find_constituent(source, d.name) == c.position) truth = &d;
    if (!truth || truth->amplitude <= feet_per_millimetre) continue;
    // The database's epochs refer to its meridian: G = kappa' - speed x hours east.
    const double greenwich =
        truth->epoch_deg - truth->speed_deg_per_hour * seattle->zone_offset_hours;
    EXPECT_NEAR(c.amplitude, truth->amplitude, std::max(c.amplitude_interval, feet_per_millimetre))
        << c.name;
    EXPECT_NEAR(std::remainder(c.phase_degrees - greenwich, 360.0), 0.0,
                std::max(c.phase_interval, 1.0))
        << c.name << " " << c.phase_degrees << " " << greenwich;
    ++compared;
  }
  std::printf("%d constituents compared; residual RMS %.4f ft\n", compared, result.residual_rms);
  EXPECT_GE(compared, 25);
}

}  // namespace
