#include "velcon/subordinate_differences.h"

#include <cmath>

#include "common/cp437.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/locations.h"
#include "common/number_format.h"
#include "harmonic/angles.h"
#include "harmonic/astro_elements.h"
#include "harmonic/time_scale.h"
#include "stationfiles/station_file_writer.h"
#include "stationfiles/station_list.h"
#include "stationfiles/station_record.h"
#include "velcon/entered_station_store.h"
#include "velcon/mean_level_correction.h"
#include "velcon/station_constants_check.h"
#include "velcon/time_difference.h"
#include "velcon/velcon_constants.h"
#include "velcon/velcon_screen.h"

namespace {

using constituent::M2, constituent::M4;

bool is_metric_word(std::string_view word) {
  return !word.empty() && (word[0] == 'M' || word[0] == 'm');
}

void show_station_list(Console& console, VelconRun& run) {
  try {
    StationListing listing = read_station_list(location::differences_list);
    if (!listing.found) {
      console_print_line(console, "STALIST.T&C FILE MISSING");
    } else {
      for (const std::string& title : listing.titles) console_print_line(console, title);
    }
  } catch (const Failure& failure) {
    report_recovered_failure(console, run, failure);
    console_print_line(console, "STALIST.T&C FILE MISSING");
  }
}

// Asks for the reference file until one can be read; returns its name as typed.
std::string read_reference(Console& console, VelconRun& run, StationConstants& station) {
  for (;;) {
    std::string name = ask_text(console, "REFERENCE STATION DATA FILE NAME = ");
    try {
      station = read_reference_station(name, location::reference_file_open);
      return name;
    } catch (const Failure& failure) {
      // A file that opens but ends early cannot be mended by retyping.
      if (failure.code == failure_code::input_past_end) {
        throw Failure(failure.code, location::reference_file_read, failure.detail);
      }
      report_recovered_failure(console, run, failure);
      console_print(console, "FILE NOT FOUND - RETYPE");
      // The prompt is asked again on the row above the message, its old answer blanked.
      int message_row = screen_cursor_row(console.screen);
      console_locate(console, message_row - 1, 36);
      console_print(console, std::string(20, ' '));
      console_locate(console, message_row - 1, 1);
    }
  }
}

// The reference file's units word is not part of the derivation; when it differs from the
// units the user gave for the new station, the user is told once, so that the derived
// constants (which stay in the reference's units) are not taken for converted ones. A
// file whose units word cannot be read gives no warning.
void warn_about_reference_units(Console& console, const std::string& reference_file_name,
                                const std::string& units_text) {
  std::optional<std::string> word;
  try {
    word = data_file_units_word(
        read_station_file_text(reference_file_name, location::reference_file_read));
  } catch (const Failure&) {
    return;
  }
  if (!word || is_metric_word(*word) == is_metric_word(units_text)) return;
  console_print_line(console, std::string("WARNING - REFERENCE STATION UNITS ARE ") +
                                  (is_metric_word(*word) ? "METRIC" : "ENGLISH") + ", NOT " +
                                  units_text);
}

void store_derived_station(Console& console, VelconRun& run, EntryCase& entry,
                           const std::string& file_name) {
  StationConstants& station = entry.station;
  velcon_screen_setup(console);
  show_velcon_title(console, run.today_text);
  console_newline(console);
  console_print_line(console, "STORING TIDAL CONSTANTS FOR STATION:");
  console_newline(console);
  console_print_line(console, entry.station_record);

  // The record is written with the data file at the end (the list never names a file that
  // is not complete on disk); a list that cannot be opened is reported here.
  const bool list_open = station_list_opens(console, run, location::differences_append_list);

  // Created here (a name that cannot be created fails at this step); it replaces a stored
  // file of that name only once it is complete.
  StationFileWriter data_file =
      begin_station_file(file_name, StationLayout::derived, location::differences_create_file,
                         location::differences_write_file);
  write_azimuths_line(data_file, station.flood_azimuth, station.ebb_azimuth);

  console_newline(console);
  console_print(console, "AZIMUTH AT FLOOD (+) = ");
  console_next_zone(console);
  console_print(console, format_free(station.flood_azimuth));
  console_print(console, "  AZIMUTH AT EBB (-) = ");
  console_next_zone(console);
  console_print_line(console, format_free(station.ebb_azimuth));
  console_print(console, "CONSTITUENT");
  console_next_zone(console);
  console_print(console, "AMPLITUDE");
  console_next_zone(console);
  console_print_line(console, "EPCHM PRIME");
  console_newline(console);
  console_print(console, "Z0");
  console_move_to_column(console, 15);
  console_print(console, format_using(station.z0, "##.###"));
  console_move_to_column(console, 30);
  console_print_line(console, format_using(station.station_kind, "#"));
  write_z0_kind_line(data_file, station.z0, station.station_kind);

  // A value too wide for its field (a fast constituent moved far below -360 by a large
  // mean time difference) is shown and written in the "%" form, which both readers take
  // back.
  for (int k = 0; k < constituent_count; ++k) {
    console_print(console, constituent_names[k]);
    console_move_to_column(console, 15);
    console_print(console, format_using(station.amplitude[k], "##.###"));
    console_move_to_column(console, 30);
    console_print_line(console, format_using(station.minus_epoch[k], "####.#"));
  }
  station.station_record = entry.station_record;
  station.units_text = entry.units_text;
  write_remaining_lines(data_file, station);
  store_entered_station(console, run, data_file.file, list_open ? station.station_record : "",
                        {location::differences_write_file, location::differences_append_list});
}

}  // namespace

ElementRates element_rates_at_speed_epoch() {
  const double d = speed_epoch_day - element_epoch_day;  // 36524 days
  auto rate = [d](int row) {
    const auto& c = element_coefficient[row];
    return (c[1] + 2 * c[2] * d + 3 * c[3] * d * d) / hours_per_day;
  };
  return ElementRates{rate(element_index::s), rate(element_index::h), rate(element_index::p),
                      rate(element_index::p1)};
}

std::array<double, constituent_count> constituent_speeds_at_speed_epoch() {
  ElementRates rates = element_rates_at_speed_epoch();
  return constituent_speeds_degrees(rates.s, rates.h, rates.p, rates.p1);
}

TimeDifferenceTerms time_difference_terms(double high_time_difference_hours,
                                          double low_time_difference_hours,
                                          const std::array<double, constituent_count>& speed) {
  TimeDifferenceTerms t;
  t.mean_time_difference = (high_time_difference_hours + low_time_difference_hours) * 0.5;
  t.half_time_difference = (high_time_difference_hours - low_time_difference_hours) * 0.5;
  t.m2_phase_shift = speed[M2] * deg_to_rad * t.half_time_difference;
  t.m4_phase_shift = speed[M4] * deg_to_rad * t.half_time_difference;
  double cos_m4 = std::cos(t.m4_phase_shift);
  if (cos_m4 == 0) {
    fail(failure_code::division_by_zero, location::differences_arithmetic,
         "the high and low time differences are a quarter M4 period apart");
  }
  t.m4_gain = 0.5 * std::sin(t.m2_phase_shift) / cos_m4;
  t.m2_divisor = std::cos(t.m2_phase_shift) +
                 0.5 * std::sin(t.m2_phase_shift) * std::sin(t.m4_phase_shift) / cos_m4;
  return t;
}

void shift_phases(StationConstants& station, const std::array<double, constituent_count>& speed,
                  double mean_time_difference_hours) {
  for (int k = 0; k < constituent_count; ++k) {
    station.minus_epoch[k] = station.minus_epoch[k] - speed[k] * mean_time_difference_hours;
    if (station.minus_epoch[k] > 0) station.minus_epoch[k] -= 360;
  }
}

void apply_height_differences(StationConstants& station, double high_height_difference,
                              double low_height_difference) {
  station.z0 = station.z0 + (high_height_difference + low_height_difference) * 0.5;
  station.amplitude[M2] =
      station.amplitude[M2] + (high_height_difference - low_height_difference) * 0.5;
}

void scale_amplitudes(StationConstants& station, double ratio) {
  for (double& amplitude : station.amplitude) amplitude = amplitude * ratio;
}

double range_ratio(double subordinate_range, double reference_range) {
  if (reference_range == 0) {
    fail(failure_code::division_by_zero, location::differences_arithmetic,
         "the range at the reference station is 0");
  }
  return subordinate_range / reference_range;
}

double current_amplitude_ratio(double subordinate_flood_speed, double subordinate_ebb_speed,
                               double reference_flood_speed, double reference_ebb_speed,
                               double station_kind) {
  double reference_sum = reference_flood_speed + reference_ebb_speed;
  if (reference_sum == 0) {
    fail(failure_code::division_by_zero, location::differences_arithmetic,
         "the flood and ebb speeds at the reference station add up to 0");
  }
  double ratio = (subordinate_flood_speed + subordinate_ebb_speed) / reference_sum;
  // A hydraulic current goes with the square root of the head, so the harmonic sum (of
  // which velmar takes the signed square root) scales with the square of the speed ratio.
  if (station_kind == 2) ratio = ratio * ratio;
  return ratio;
}

void apply_m2_and_m4(StationConstants& station, const TimeDifferenceTerms& terms) {
  if (terms.m2_divisor == 0) {
    fail(failure_code::division_by_zero, location::differences_arithmetic,
         "the time differences leave no M2 amplitude");
  }
  station.amplitude[M2] = station.amplitude[M2] / terms.m2_divisor;

  double E1 = station.minus_epoch[M2], A1 = station.amplitude[M2];
  double E5 = station.minus_epoch[M4], A5 = station.amplitude[M4];
  double e = (2 * E1 - 90) * deg_to_rad;
  double y = A5 * std::sin(E5 * deg_to_rad) + A1 * terms.m4_gain * std::sin(e);
  double x = A5 * std::cos(E5 * deg_to_rad) + A1 * terms.m4_gain * std::cos(e);
  station.amplitude[M4] = std::sqrt(x * x + y * y);
  station.minus_epoch[M4] = reduce_degrees(quadrant_atan(y, x) / deg_to_rad) - 360;
}

std::optional<std::string> data_file_units_word(const std::string& contents) {
  std::string text = contents.substr(0, contents.find('\x1A'));
  std::size_t start = 0;
  for (int line = 1; start <= text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (line == 41) {
      std::string word =
          text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      while (!word.empty() && (word.back() == '\r' || word.back() == ' ')) word.pop_back();
      std::size_t first = word.find_first_not_of(' ');
      if (first == std::string::npos) return std::nullopt;
      return word.substr(first);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

StationConstants derive_subordinate_station(const StationConstants& reference,
                                            const StationDifferences& differences) {
  StationConstants station = reference;
  const std::array<double, constituent_count> speed = constituent_speeds_at_speed_epoch();
  TimeDifferenceTerms terms = time_difference_terms(differences.high_time_difference_hours,
                                                    differences.low_time_difference_hours, speed);
  shift_phases(station, speed, terms.mean_time_difference);

  if (station.station_kind == 0) {
    if (!differences.heights_as_ratio) {
      apply_height_differences(station, differences.high_height_difference,
                               differences.low_height_difference);
    } else {
      station.z0 = differences.subordinate_mean_tide_level;
      scale_amplitudes(station,
                       range_ratio(differences.subordinate_range, differences.reference_range));
    }
  } else if (station.station_kind > 0) {
    station.flood_azimuth = differences.subordinate_flood_azimuth;
    station.ebb_azimuth = differences.subordinate_ebb_azimuth;
    station.z0 = (differences.subordinate_flood_speed - differences.subordinate_ebb_speed) * 0.5;
    scale_amplitudes(
        station, current_amplitude_ratio(differences.subordinate_flood_speed,
                                         differences.subordinate_ebb_speed,
                                         differences.reference_flood_speed,
                                         differences.reference_ebb_speed, station.station_kind));
  }

  apply_m2_and_m4(station, terms);
  if (station.station_kind == 0 && differences.heights_as_ratio) {
    station.z0 = station.z0 - mean_level_correction(station);
  }
  require_writable_constants(station, location::differences_arithmetic);
  return station;
}

void enter_differences(Console& console, VelconRun& run, EntryCase& entry) {
  StationConstants& station = entry.station;
  station = StationConstants{};

  console_clear(console);
  show_velcon_title(console, run.today_text);
  console_newline(console);
  console_newline(console);
  console_print_line(console, "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING STATIONS.");
  console_newline(console);
  console_print(console, "STATION");
  console_move_to_column(console, 65);
  console_print_line(console, "DATA FILE NAME ");
  console_newline(console);

  show_station_list(console, run);
  console_newline(console);
  console_newline(console);

  std::string reference_file_name = read_reference(console, run, station);

  std::string file_name = entry.data_file_name + (station.station_kind == 0 ? ".TID" : ".CUR");
  console_newline(console);
  console_print(console, "DATA STORED IN FILE ");
  console_next_zone(console);
  console_print_line(console, file_name);
  set_record_file_name(entry.station_record, file_name);
  warn_about_reference_units(console, reference_file_name, entry.units_text);

  const std::string plus_minus(1, static_cast<char>(cp437_plus_minus));
  StationDifferences differences;
  console_newline(console);
  differences.high_time_difference_hours = time_difference_hours(
      ask_text(console, "TIME DIFFERENCE FOR HIGH/FLOOD (" + plus_minus + "H:MM) = ? "));
  console_newline(console);
  differences.low_time_difference_hours = time_difference_hours(
      ask_text(console, "TIME DIFFERENCE FOR LOW/EBB    (" + plus_minus + "H:MM) = ? "));
  // Time differences a quarter M4 period apart fail here, before the height questions.
  time_difference_terms(differences.high_time_difference_hours,
                        differences.low_time_difference_hours, constituent_speeds_at_speed_epoch());

  if (station.station_kind == 0) {
    console_newline(console);
    differences.heights_as_ratio =
        ask_yes_no(console, "ARE HEIGHT DIFFERENCES GIVEN AS A RATIO, I.E. MARKED BY * ? (Y/N) ");
    if (!differences.heights_as_ratio) {
      console_newline(console);
      differences.high_height_difference = ask_number(console, "HEIGHT DIFFERENCE FOR HIGH = ? ");
      console_newline(console);
      differences.low_height_difference = ask_number(console, "HEIGHT DIFFERENCE FOR LOW  = ? ");
    } else {
      console_newline(console);
      differences.subordinate_range =
          ask_number(console, "SPRING OR DIURNAL RANGE AT SUBSIDIARY STATION = ? ");
      console_newline(console);
      differences.subordinate_mean_tide_level =
          ask_number(console, "MEAN TIDE LEVEL         AT SUBSIDIARY STATION = ? ");
      console_newline(console);
      differences.reference_range =
          ask_number(console, "SPRING OR DIURNAL RANGE AT REFERENCE  STATION = ? ");
    }
  } else if (station.station_kind > 0) {
    console_newline(console);
    console_print_line(console, "DATA AT SUBSIDIARY STATION -");
    differences.subordinate_flood_speed =
        ask_number(console, "SPEED   OF AVERAGE MAXIMUM FLOOD (KNOTS) = ? ");
    differences.subordinate_flood_azimuth =
        ask_number(console, "AZIMUTH OF AVERAGE MAXIMUM FLOOD (DEG)   = ? ");
    differences.subordinate_ebb_speed =
        ask_number(console, "SPEED   OF AVERAGE MAXIMUM EBB   (KNOTS) = ? ");
    differences.subordinate_ebb_azimuth =
        ask_number(console, "AZIMUTH OF AVERAGE MAXIMUM EBB   (DEG)   = ? ");
    console_newline(console);
    console_print_line(console, "DATA AT REFERENCE  STATION -");
    differences.reference_flood_speed =
        ask_number(console, "SPEED   OF AVERAGE MAXIMUM FLOOD (KNOTS) = ? ");
    differences.reference_ebb_speed =
        ask_number(console, "SPEED   OF AVERAGE MAXIMUM EBB   (KNOTS) = ? ");
  }

  station = derive_subordinate_station(station, differences);
  store_derived_station(console, run, entry, file_name);
}
