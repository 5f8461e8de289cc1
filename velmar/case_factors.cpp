#include "velmar/case_factors.h"

#include <string_view>

#include "prediction/interval_prediction.h"
#include "velmar/reports/element_display.h"
#include "velmar/reports/factor_report.h"

namespace {

void show_computing_message(Console& console, std::string_view message) {
  console_clear(console);
  console_locate(console, 10, 20);
  console_print(console, message);
}

}  // namespace

void compute_case_factors(Velmar& velmar) {
  const CaseSettings& settings = velmar.settings;
  const StationData& station = velmar.station;

  show_computing_message(velmar.console, "COMPUTING ASTRONOMICAL FACTORS");
  velmar.elements =
      compute_elements(settings.start_date.parsed_day_number, settings.middle_day_number);
  if (settings.show_factors == 1) show_element_display(velmar);

  show_computing_message(velmar.console, "COMPUTING CONSTITUENT FACTORS");
  velmar.factors = compute_constituent_factors(velmar.elements);
  velmar.terms = station_prediction_terms(station, velmar.factors);
  // Amplitudes near the largest number (a station file may hold 1E308) would turn the
  // reports' values into infinities: that is an overflow, reported before any report runs.
  require_finite_predictions(velmar.terms);
  if (settings.show_factors == 1) show_factor_report(velmar);
}
