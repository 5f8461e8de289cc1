// Long runs by calendar months of local standard time: the same event has the same time
// and value whatever interval asked for it, none is lost or doubled at a seam, and inside
// the coarse steps every further pair of turns is found.
#include "forecast/monthly_prediction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "prediction/extreme_search.h"
#include "support/test_support.h"

namespace {

StationData example_station(const char* file) {
  return station_data_of(parse_station_file(
      read_file_bytes(std::filesystem::path(VELMAR_SOURCE_DIR) / "stations" / file), 0));
}

constexpr std::int64_t day = 86400;
constexpr std::int64_t start_2027_pst = 1798761600 + 8 * 3600;  // 2027-01-01 00:00 PST

TEST(MonthlyPrediction, EventsAreTheSameWhateverIntervalAskedForThem) {
  for (const char* file : {"SEATTLE.TID", "SANDIEGO.CUR", "HELLGATE.CUR"}) {
    SCOPED_TRACE(file);
    MonthlyPrediction year = monthly_prediction(example_station(file), -8);
    const std::vector<StationEvent> whole =
        station_events(year, start_2027_pst, start_2027_pst + 365 * day);
    // Each week on its own, from a fresh prediction, gives the year's events of that week.
    std::vector<StationEvent> weeks;
    MonthlyPrediction fresh = monthly_prediction(example_station(file), -8);
    for (std::int64_t from = start_2027_pst; from < start_2027_pst + 365 * day; from += 7 * day) {
      const auto week =
          station_events(fresh, from, std::min(from + 7 * day, start_2027_pst + 365 * day));
      weeks.insert(weeks.end(), week.begin(), week.end());
    }
    ASSERT_EQ(weeks.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(weeks[i].utc_seconds, whole[i].utc_seconds) << i;
      EXPECT_EQ(weeks[i].value, whole[i].value) << i;
    }
    // In order; no kind twice within 0.1 hour; maxima and minima alternate across seams.
    const StationEvent* last_extreme = nullptr;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (i > 0) {
        EXPECT_GT(whole[i].utc_seconds, whole[i - 1].utc_seconds) << i;
      }
      if (whole[i].kind == EventKind::slack) continue;
      if (last_extreme) {
        EXPECT_NE(is_maximum(last_extreme->kind), is_maximum(whole[i].kind))
            << "at " << whole[i].utc_seconds;
      }
      last_extreme = &whole[i];
    }
  }
}

TEST(MonthlyPrediction, EachInstantIsPredictedByTheCaseOfItsMonth) {
  MonthlyPrediction p = monthly_prediction(example_station("SEATTLE.TID"), -8);
  // 31 January 23:59 PST is January's; 1 February 00:00 PST February's, whose hour 0 it is.
  const std::int64_t february = start_2027_pst + 31 * day;
  EXPECT_EQ(month_case_at(p, static_cast<double>(february - 60)).month, 1);
  const MonthCase& feb = month_case_at(p, static_cast<double>(february));
  EXPECT_EQ(feb.month, 2);
  EXPECT_EQ(feb.start_day_number, 2461437.5);  // 2027-02-01
  EXPECT_EQ(feb.end_day_number, 2461465.5);
  EXPECT_EQ(hours_in_month(feb, february + 3 * day + 14 * 3600 + 30 * 60), 86.5);
  EXPECT_EQ(prediction_at_instant(p, february).tide_value,
            prediction_at(feb.prediction.terms, 0).tide_value);
}

// A curve with strong shallow-water terms: turns closer together than the 1.5-hour coarse
// step, which the dialogue's search passes over in pairs, in every month of a year.
TEST(MonthlyPrediction, EveryPairOfTurnsInsideACoarseStepIsFound) {
  StationData station = example_station("SEATTLE.TID");
  station.amplitude.fill(0);
  station.epoch.fill(0);
  station.amplitude[constituent::M2] = 1.0;
  station.amplitude[constituent::M4] = 0.3;
  station.epoch[constituent::M4] = 70;
  station.amplitude[constituent::M6] = 0.3;
  station.epoch[constituent::M6] = 200;
  station.amplitude[constituent::S2] = 0.4;
  MonthlyPrediction p = monthly_prediction(station, 0);
  std::size_t dialogue_total = 0, turns_total = 0;
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    const MonthCase& month = month_case(p, 2027, m);
    const PredictionTerms& terms = month.prediction.terms;
    const std::vector<MonthExtreme> found = month_extremes(month, 0, month.interval_hours);
    // Every sign change of the rate scanned every minute, as the first minute of each.
    std::vector<double> turns;
    double rate = prediction_at(terms, 0).tide_rate;
    for (int k = 1; k <= static_cast<int>(month.interval_hours * 60); ++k) {
      const double next = prediction_at(terms, k / 60.0).tide_rate;
      if ((next > 0) != (rate > 0)) turns.push_back((k - 1) / 60.0);
      rate = next;
    }
    dialogue_total += find_extremes(terms, month.interval_hours).size();
    turns_total += turns.size();
    // Each extreme found is at a turn of its own.
    std::vector<int> hits(turns.size(), 0);
    for (const MonthExtreme& e : found) {
      bool at_a_turn = false;
      for (std::size_t i = 0; i < turns.size(); ++i)
        if (e.hours_from_start >= turns[i] - 0.005 &&
            e.hours_from_start <= turns[i] + 1 / 60.0 + 0.005) {
          at_a_turn = true;
          EXPECT_EQ(++hits[i], 1) << "two extremes at the turn of hour " << turns[i];
        }
      EXPECT_TRUE(at_a_turn) << "an extreme at hour " << e.hours_from_start;
    }
    // Every turn more than 0.2 hour from its neighbours (a sampling step and more) is found.
    for (std::size_t i = 0; i < turns.size(); ++i) {
      const bool isolated = (i == 0 || turns[i] - turns[i - 1] > 0.2) &&
                            (i + 1 == turns.size() || turns[i + 1] - turns[i] > 0.2);
      if (isolated) {
        EXPECT_EQ(hits[i], 1) << "the turn of hour " << turns[i] << " is missing";
      }
    }
  }
  EXPECT_LT(dialogue_total, turns_total) << "the fixture has no turns the coarse steps miss";
}

}  // namespace
