#include "prediction/extreme_search.h"

std::vector<TideExtreme> find_extremes(const PredictionTerms& terms, double end_hours) {
  const auto evaluate = [&terms](double hours_from_start) {
    return evaluate_tide(terms, hours_from_start);
  };
  std::vector<TideExtreme> extremes;
  ExtremeSearch search = start_extreme_search(evaluate);
  // Each extreme found lies after the one before, inside the first coarse step from it where
  // the rate changes sign, so the extremes come in order and the loop ends.
  while (find_next_extreme(search, extreme_search_step_hours, end_hours + give_up_hours_past_end,
                           evaluate) &&
         search.hours_from_start < end_hours) {
    extremes.push_back(
        {search.hours_from_start, search.sample, search.sample.tide_acceleration < 0});
  }
  return extremes;
}
