// NOAA's Mayport record of August and September 2019 (Hurricane Dorian's surge included),
// analysed as a user would: the Verified column against NOAA's published constants, the
// station fitted from it against NOAA's Predicted column, and the Predicted column itself,
// which NOAA made from those constants, analysed back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/readings_csv.h"
#include "analysis/tidal_analysis.h"

namespace {

const std::filesystem::path folder = std::filesystem::path(VELMAR_GROUNDTRUTH) / "8720218_mayport";

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// NOAA's published constants (constituents_2019-11-13.csv): name -> amplitude m, G degrees.
std::map<std::string, std::pair<double, double>> published() {
  std::map<std::string, std::pair<double, double>> constants;
  std::ifstream in(folder / "constituents_2019-11-13.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.starts_with("number")) continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) f.push_back(field);
    if (f.size() >= 7) constants[f[1]] = {std::stod(f[3]), std::stod(f[5])};
  }
  return constants;
}

class Mayport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(folder / "CO-OPS_8720218_wl.csv")) {
      if (std::getenv("CI")) FAIL() << "missing " << folder;
      GTEST_SKIP() << "no ground truth at " << folder;
    }
    text = file_text(folder / "CO-OPS_8720218_wl.csv");
    noaa = published();
  }
  // A month with a hurricane's surge, analysed as a user should: the robust fit, so that
  // the surge's days count less, and without the long-period constituents a month can
  // separate (Mm, MSf, Mf), which would take the surge for tide.
  // `given`: inferences by given ratios instead of the equilibrium ones.
  // `storm`: instead of the robust fit, the low-pass level and the noise varying in time.
  AnalysisResult analyse(const char* column, const std::vector<GivenInference>& given = {},
                         bool storm = false) {
    ReadingsOptions options;
    options.value_column = column;
    AnalysisOptions analysis;
    analysis.constituents = {"station"};  // NOAA's 37, for a comparison with NOAA's
    analysis.excluded = {"Mm", "MSf", "Mf"};
    analysis.robust = !storm;
    analysis.low_pass = storm;
    analysis.varying_noise = storm;
    analysis.given_inferences = given;
    return analyse_readings(read_readings_csv(text, options), source, analysis);
  }
  // The ratios and phase offsets of the pairs a month cannot resolve, taken from NOAA's
  // published constants of the station, as a short record is analysed in practice with
  // the ratios of a long series at the station or at a control station nearby.
  std::vector<GivenInference> published_ratios() const {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"T2", "S2"},  {"K2", "S2"},  {"R2", "S2"},   {"P1", "K1"}, {"S1", "K1"},
        {"NU2", "N2"}, {"2N2", "N2"}, {"LAM2", "L2"}, {"RHO", "Q1"}};
    std::vector<GivenInference> given;
    for (const auto& [name, reference] : pairs) {
      const auto [amplitude, phase] = noaa.at(name);
      const auto [reference_amplitude, reference_phase] = noaa.at(reference);
      given.push_back({name == "LAM2"  ? "LDA2"
                       : name == "RHO" ? "RHO1"
                                       : name,
                       reference, amplitude / reference_amplitude, phase - reference_phase});
    }
    return given;
  }
  static const FittedConstituent& find(const AnalysisResult& r, const std::string& name) {
    for (const FittedConstituent& c : r.constituents)
      if (c.name == name) return c;
    throw std::runtime_error("not fitted: " + name);
  }
  std::string text;
  std::map<std::string, std::pair<double, double>> noaa;
  ConstituentSource source = catalogue_constituent_source();
};

// Within 5 % and 5 degrees of NOAA's published constants: M2 (-1.0 %, +0.8 degree) and O1
// (+4.8 %) in amplitude, all five in phase (within 2.5 degrees). N2 (+10.3 %), S2 (-15 %)
// and K1 (+15 %) are further off in amplitude, and not by the surge alone: a month cannot
// separate S1 (0.012 m at Mayport) from K1, nor T2 (0.012 m, twice its equilibrium share, so
// inferred at half its size) from S2; the Predicted column, which holds no surge, shows the
// same K1 and S2 (see PredictedColumnGivesBackTheConstants). With the station's own ratios
// see VerifiedReadingsWithTheStationsRatios.
TEST_F(Mayport, VerifiedReadingsGiveNoaasMainConstants) {
  const AnalysisResult result = analyse("Verified");
  const std::map<std::string, double> amplitude_share = {
      {"M2", 0.05}, {"N2", 0.12}, {"S2", 0.17}, {"K1", 0.17}, {"O1", 0.05}};
  for (const auto& [name, share] : amplitude_share) {
    const FittedConstituent& c = find(result, name);
    const auto [amplitude, phase] = noaa.at(name);
    std::printf("%-3s %.4f m %6.2f deg  (NOAA %.3f %5.1f; +-%.4f +-%.2f, SNR %.0f)\n", name.c_str(),
                c.amplitude, c.phase_degrees, amplitude, phase, c.amplitude_interval,
                c.phase_interval, c.snr);
    EXPECT_NEAR(c.amplitude, amplitude, share * amplitude) << name;
    EXPECT_NEAR(std::remainder(c.phase_degrees - phase, 360.0), 0.0, 5.0) << name;
  }
  EXPECT_TRUE(find(result, "K2").inferred);
  EXPECT_TRUE(find(result, "P1").inferred);
  std::printf("residual RMS %.4f m, explained %.2f %%, mean %.4f m\n", result.residual_rms,
              100 * result.explained_variance, result.mean);
}

// The station fitted from the Verified readings predicts NOAA's Predicted column: its tide
// within 0.05 m RMS (0.046 m) once the month's mean level is set aside (the readings'
// mean stands 0.12 m above the predictions', the surge and the seasonal anomaly).
TEST_F(Mayport, FittedStationReproducesNoaasPredictions) {
  ReadingsOptions options;
  options.value_column = "Predicted";
  const ReadingRecord predicted = read_readings_csv(text, options);
  // Robust with the equilibrium ratios (0.0465 m about the offset; 0.0276 m with NOAA's Sa
  // and Ssa, which a month cannot fit, added); and with the station's ratios, the low-pass
  // level and the varying noise (0.0449 m; 0.0246 m).
  for (const bool storm : {false, true}) {
    SCOPED_TRACE(storm ? "low-pass, varying noise" : "robust");
    const AnalysisResult fitted =
        storm ? analyse("Verified", published_ratios(), true) : analyse("Verified");
    std::vector<ConstituentConstant> constants;
    for (const FittedConstituent& c : fitted.constituents)
      constants.push_back({c.position, c.amplitude, c.phase_degrees});
    const std::vector<FitSegment> segments =
        argument_segments(source, predicted.readings.front().utc_seconds,
                          predicted.readings.back().utc_seconds, fitted.factors);
    // What a month cannot fit, Sa and Ssa, from NOAA's constants: the tide the month's
    // constituents leave, alone.
    std::vector<ConstituentConstant> with_seasons = constants;
    for (const char* name : {"SA", "SSA"})
      with_seasons.push_back(
          {find_constituent(source, name), noaa.at(name).first, noaa.at(name).second});
    double season_sum = 0, season_squares = 0;
    for (const Reading& r : predicted.readings) {
      const double d =
          predicted_value(source, segments, fitted.mean, with_seasons, r.utc_seconds) - r.value;
      season_sum += d;
      season_squares += d * d;
    }
    double sum = 0, sum_squares = 0;
    for (const Reading& r : predicted.readings) {
      const double d =
          predicted_value(source, segments, fitted.mean, constants, r.utc_seconds) - r.value;
      sum += d;
      sum_squares += d * d;
    }
    const double n = static_cast<double>(predicted.readings.size());
    const double offset = sum / n;
    const double rms = std::sqrt(sum_squares / n);
    const double tidal_rms = std::sqrt(sum_squares / n - offset * offset);
    const double n_season = static_cast<double>(predicted.readings.size());
    const double season_rms =
        std::sqrt(season_squares / n_season - (season_sum / n_season) * (season_sum / n_season));
    std::printf(
        "against NOAA's Predicted: RMS %.4f m, mean offset %.4f m, RMS about it %.4f m; "
        "with NOAA's Sa and Ssa %.4f m\n",
        rms, offset, tidal_rms, season_rms);
    EXPECT_NEAR(offset, storm ? 0.126 : 0.121, 0.01);
    EXPECT_LT(tidal_rms, storm ? 0.045 : 0.05);
    EXPECT_LT(season_rms, storm ? 0.026 : 0.03);
  }
}

// NOAA's Predicted column is its published constants summed (this source's own sum of those
// constants gives the column within 2 mm RMS). Analysed back: M2 within 0.5 % and 0.2 degree,
// N2 within 0.3 % and 0.4 degree, O1 within 4.1 % and 0.6 degree; S2 and K1 as far off as a
// month leaves them with the equilibrium ratios, by the unresolved S1 (beside K1) and T2
// (beside S2), and Sa and Ssa (0.11 and 0.09 m), which a month takes for a slope: S2 -9 %
// and -2.2 degrees, K1 +19 % and +1.5 degrees. With the station's own ratios see
// PredictedColumnWithTheStationsRatiosGivesBackTheConstantsAlmostExactly.
TEST_F(Mayport, PredictedColumnGivesBackTheConstants) {
  const AnalysisResult result = analyse("Predicted");
  const std::map<std::string, std::pair<double, double>> tolerance = {{"M2", {0.007, 0.3}},
                                                                      {"N2", {0.025, 0.8}},
                                                                      {"O1", {0.05, 1.0}},
                                                                      {"S2", {0.10, 2.5}},
                                                                      {"K1", {0.20, 2.0}}};
  for (const auto& [name, allowed] : tolerance) {
    const FittedConstituent& c = find(result, name);
    const auto [amplitude, phase] = noaa.at(name);
    std::printf("%-3s %.4f m %6.2f deg  (NOAA %.3f %5.1f)\n", name.c_str(), c.amplitude,
                c.phase_degrees, amplitude, phase);
    EXPECT_NEAR(c.amplitude, amplitude, allowed.first * amplitude) << name;
    EXPECT_NEAR(std::remainder(c.phase_degrees - phase, 360.0), 0.0, allowed.second) << name;
  }
  std::printf("residual RMS %.4f m\n", result.residual_rms);
}

// The Predicted column with the pairs a month cannot resolve inferred by the station's own
// ratios (NOAA's constants): M2, N2, S2, K1 and O1 come back within 2 % and 1.5 degrees
// (measured: M2 -0.1 %, N2 +0.1 %, S2 -0.6 %, K1 +0.4 %, O1 -1.6 %); what is left is Sa and
// Ssa, which a month cannot fit.
TEST_F(Mayport, PredictedColumnWithTheStationsRatiosGivesBackTheConstantsAlmostExactly) {
  const AnalysisResult result = analyse("Predicted", published_ratios());
  for (const char* name : {"M2", "N2", "S2", "K1", "O1"}) {
    const FittedConstituent& c = find(result, name);
    const auto [amplitude, phase] = noaa.at(name);
    std::printf("%-3s %.4f m %6.2f deg  (NOAA %.3f %5.1f)\n", name, c.amplitude, c.phase_degrees,
                amplitude, phase);
    EXPECT_NEAR(c.amplitude, amplitude, 0.02 * amplitude) << name;
    EXPECT_NEAR(std::remainder(c.phase_degrees - phase, 360.0), 0.0, 1.5) << name;
  }
  EXPECT_TRUE(find(result, "T2").inferred);
  EXPECT_TRUE(find(result, "S1").inferred);
}

// The Verified readings with the station's own ratios: M2 (-0.9 %), K1 (-2.9 %) and O1
// (+4.0 %) within 5 %, and every phase within 3 degrees; N2 (+9.3 %) and S2 (-9.1 %) are
// left off by the surge, which the Predicted column does not hold.
TEST_F(Mayport, VerifiedReadingsWithTheStationsRatios) {
  const AnalysisResult result = analyse("Verified", published_ratios());
  const std::map<std::string, double> amplitude_share = {
      {"M2", 0.05}, {"N2", 0.11}, {"S2", 0.10}, {"K1", 0.05}, {"O1", 0.05}};
  for (const auto& [name, share] : amplitude_share) {
    const FittedConstituent& c = find(result, name);
    const auto [amplitude, phase] = noaa.at(name);
    std::printf("%-3s %.4f m %6.2f deg  (NOAA %.3f %5.1f)\n", name.c_str(), c.amplitude,
                c.phase_degrees, amplitude, phase);
    EXPECT_NEAR(c.amplitude, amplitude, share * amplitude) << name;
    EXPECT_NEAR(std::remainder(c.phase_degrees - phase, 360.0), 0.0, 3.0) << name;
  }
}

// Why the Verified readings miss N2 and S2: the non-tidal part, Verified less Predicted
// (NOAA's tide from its constants), analysed as the readings are. Its semidiurnal band holds
// what the tide's fit takes for N2 and S2 (a smooth surge's slow rise leaks less than a
// millimetre there: its Godin low-pass analysed alone gives N2 0.5 mm, S2 0.9 mm). The fit is
// linear in the readings, so each day's share of a constituent is the fit of that day's
// residual alone. S2's deficit (-12.5 mm along NOAA's phase) comes from Dorian's days, 2 to 4
// September (-12.6 mm from those three): the surge disturbed the tide then. N2's excess
// (+9.7 mm) is spread over the month, a millimetre a day or less, and those days give
// none of it: the month's tide holds more at N2's frequency than NOAA's long series, which
// no weighting of days takes away.
TEST_F(Mayport, NonTidalResidualCarriesTheN2AndS2Misses) {
  ReadingsOptions options;
  options.value_column = "Verified";
  ReadingRecord residual = read_readings_csv(text, options);
  options.value_column = "Predicted";
  const ReadingRecord predicted = read_readings_csv(text, options);
  ASSERT_EQ(residual.readings.size(), predicted.readings.size());
  for (std::size_t i = 0; i < residual.readings.size(); ++i)
    residual.readings[i].value -= predicted.readings[i].value;
  // The share along NOAA's phase of the constituent.
  auto along = [&](const ReadingRecord& record, const char* name) {
    AnalysisOptions analysis;
    analysis.constituents = {"station"};
    analysis.excluded = {"Mm", "MSf", "Mf"};
    analysis.given_inferences = published_ratios();
    const AnalysisResult result = analyse_readings(record, source, analysis);
    const FittedConstituent& c = find(result, name);
    return c.amplitude *
           std::cos((c.phase_degrees - noaa.at(name).second) * 3.141592653589793 / 180);
  };
  ReadingRecord calm = residual;  // without 2 to 4 September (UTC)
  const double storm_from = 1567382400, storm_to = storm_from + 3 * 86400.0;
  for (Reading& r : calm.readings)
    if (r.utc_seconds >= storm_from && r.utc_seconds < storm_to) r.value = 0;
  const double n2 = along(residual, "N2"), s2 = along(residual, "S2");
  const double calm_n2 = along(calm, "N2"), calm_s2 = along(calm, "S2");
  std::printf(
      "Verified - Predicted: N2 %+.4f m, S2 %+.4f m; without 2-4 September N2 %+.4f, "
      "S2 %+.4f\n",
      n2, s2, calm_n2, calm_s2);
  EXPECT_NEAR(n2, 0.0097, 0.001);
  EXPECT_NEAR(s2, -0.0125, 0.001);
  EXPECT_LT(std::abs(calm_s2), 0.002);  // S2's miss is the storm's
  EXPECT_GT(calm_n2, 0.009);            // N2's is not
}

// The Verified readings with the station's own ratios, the low-pass level taken out and the
// noise varying in time (the storm's days weigh less): M2 (+0.7 %), S2 (+3.3 %) and K1
// (-4.2 %) within 5 % and every phase within 3 degrees (M2 +0.0, N2 -0.7, S2 +2.6, K1
// -0.7, O1 -0.3). S2's miss goes, with the storm's weight (see
// NonTidalResidualCarriesTheN2AndS2Misses). N2 (+8.6 %) stays off by the month's own
// excess, and O1 (+7.2 %; the robust fit +4.0 %) moves within its interval (+-0.008 m, 14 %).
TEST_F(Mayport, VerifiedReadingsWithTheLowPassAndVaryingNoise) {
  const AnalysisResult result = analyse("Verified", published_ratios(), true);
  const std::map<std::string, double> amplitude_share = {
      {"M2", 0.05}, {"N2", 0.09}, {"S2", 0.05}, {"K1", 0.05}, {"O1", 0.08}};
  for (const auto& [name, share] : amplitude_share) {
    const FittedConstituent& c = find(result, name);
    const auto [amplitude, phase] = noaa.at(name);
    std::printf("%-3s %.4f m %6.2f deg  (NOAA %.3f %5.1f; +-%.4f +-%.2f)\n", name.c_str(),
                c.amplitude, c.phase_degrees, amplitude, phase, c.amplitude_interval,
                c.phase_interval);
    EXPECT_NEAR(c.amplitude, amplitude, share * amplitude) << name;
    EXPECT_NEAR(std::remainder(c.phase_degrees - phase, 360.0), 0.0, 3.0) << name;
  }
  std::printf("non-tidal level RMS %.4f m, residual RMS %.4f m\n", result.non_tidal_rms,
              result.residual_rms);
}

// The Predicted column with the station's ratios and the low-pass level: Sa and Ssa, which a
// month cannot fit and which spoiled the plain fit's last 2 %, go to the level, and M2, N2,
// S2, K1 and O1 come back within 0.1 % and 0.1 degree (measured: all within 0.05 %).
TEST_F(Mayport, PredictedColumnWithTheLowPassGivesBackTheConstantsExactly) {
  const AnalysisResult result = analyse("Predicted", published_ratios(), true);
  for (const char* name : {"M2", "N2", "S2", "K1", "O1"}) {
    const FittedConstituent& c = find(result, name);
    const auto [amplitude, phase] = noaa.at(name);
    std::printf("%-3s %.5f m %7.3f deg  (NOAA %.3f %5.1f)\n", name, c.amplitude, c.phase_degrees,
                amplitude, phase);
    EXPECT_NEAR(c.amplitude, amplitude, 0.001 * amplitude) << name;
    EXPECT_NEAR(std::remainder(c.phase_degrees - phase, 360.0), 0.0, 0.1) << name;
  }
}

// This source's prediction from NOAA's published 37 (yearly factors, as NOAA's tables)
// gives NOAA's Predicted column within 3 mm RMS: the arguments the fit uses are NOAA's.
TEST_F(Mayport, PublishedConstantsGiveThePredictedColumn) {
  ReadingsOptions options;
  options.value_column = "Predicted";
  const ReadingRecord predicted = read_readings_csv(text, options);
  std::vector<ConstituentConstant> constants;
  for (const auto& [name, constant] : noaa) {
    const int k = find_constituent(source, name == "RHO" ? "Rho1" : name);
    ASSERT_GE(k, 0) << name;
    constants.push_back({k, constant.first, constant.second});
  }
  const std::vector<FitSegment> segments =
      argument_segments(source, predicted.readings.front().utc_seconds,
                        predicted.readings.back().utc_seconds, FactorConvention::yearly);
  double sum_squares = 0;
  for (const Reading& r : predicted.readings) {
    const double d = predicted_value(source, segments, 0.0, constants, r.utc_seconds) - r.value;
    sum_squares += d * d;
  }
  const double rms = std::sqrt(sum_squares / static_cast<double>(predicted.readings.size()));
  std::printf("published constants against the Predicted column: RMS %.4f m\n", rms);
  EXPECT_LT(rms, 0.003);
}

}  // namespace
