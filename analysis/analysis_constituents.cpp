/*
 * Builds two constituent sources of the same shape, one from the catalogue and one from the
 * station files' 37. Each pairs a list of names and speeds with an `arguments` function that turns
 * two UTC instants into V0+u and node factors. Radians become degrees and UTC seconds become
 * Julian days here, so callers see neither. The argument vectors run parallel to the constituent
 * list, so one position from constituent_position indexes them all.
 */
#include "analysis/analysis_constituents.h"

#include <cmath>

#include "harmonic/angles.h"
#include "harmonic/astro_elements.h"
#include "harmonic/constituent_catalogue.h"
#include "harmonic/constituent_factors.h"
#include "harmonic/constituent_table.h"

namespace {
constexpr double degrees_per_radian = 180.0 / pi;
constexpr double unix_epoch_julian_day = 2440587.5;  // 1970-01-01 00:00 UTC
constexpr double seconds_per_day = 86400.0;
}  // namespace

ConstituentSource catalogue_constituent_source() {
  ConstituentSource source;
  const auto catalogue = catalogue_constituents();
  source.description = "the constituent catalogue (" + std::to_string(catalogue.size()) + ")";
  // The first entry of `names` is left out of the other spellings; begin() + 1 requires that the
  // list not be empty.
  for (std::size_t k = 0; k < catalogue.size(); ++k)
    source.constituents.push_back(
        {catalogue[k].name, catalogue_speed(static_cast<int>(k)) * degrees_per_radian,
         std::vector<std::string>(catalogue[k].names.begin() + 1, catalogue[k].names.end())});
  // Captures nothing, so a copied source stays usable on its own.
  source.arguments = [](double v0_utc_seconds, double factor_utc_seconds) {
    const std::vector<CatalogueFactors> factors =
        catalogue_factors(unix_epoch_julian_day + v0_utc_seconds / seconds_per_day,
                          unix_epoch_julian_day + factor_utc_seconds / seconds_per_day);
    ConstituentArguments arguments;
    for (const CatalogueFactors& f : factors) {
      arguments.equilibrium_degrees.push_back(f.equilibrium_argument * degrees_per_radian);
      arguments.node_factor.push_back(f.node_factor);
    }
    return arguments;
  };
  return source;
}

ConstituentSource station_file_constituents() {
  ConstituentSource source;
  source.description = "the 37 constituents of the station files";
  // Speeds from the element rates at J2000 (they change by parts in 1e9 over centuries).
  const ConstituentFactors reference =
      compute_constituent_factors(compute_elements(2451544.5, 2451544.5));
  for (int k = 0; k < constituent_count; ++k)
    source.constituents.push_back(
        {std::string(constituent_names[static_cast<std::size_t>(k)]),
         reference.speed[static_cast<std::size_t>(k)] * degrees_per_radian,
         {}});
  source.arguments = [](double v0_utc_seconds, double factor_utc_seconds) {
    // Splits V0's instant into a UTC day and the hours into it: 129600 s gives day 1 and 12 hours.
    // floor, unlike truncation, keeps the hours positive before 1970: -3600 s gives day -1 and 23
    // hours.
    const double day = std::floor(v0_utc_seconds / seconds_per_day);
    const double day_start_jd = unix_epoch_julian_day + day;
    const double factor_jd = unix_epoch_julian_day + factor_utc_seconds / seconds_per_day;
    const ConstituentFactors f =
        compute_constituent_factors(compute_elements(day_start_jd, factor_jd));
    const double hours = (v0_utc_seconds - day * seconds_per_day) / 3600.0;
    ConstituentArguments arguments;
    for (std::size_t k = 0; k < constituent_count; ++k) {
      // fmod keeps its operand's sign, so the angle can be negative, within -360 to 360.
      arguments.equilibrium_degrees.push_back(
          std::fmod((f.equilibrium_argument[k] + f.speed[k] * hours) * degrees_per_radian, 360.0));
      arguments.node_factor.push_back(f.node_factor[k]);
    }
    return arguments;
  };
  return source;
}

// Compares `name` only, not `other_names`; the first match wins.
int constituent_position(const ConstituentSource& source, std::string_view name) {
  for (std::size_t k = 0; k < source.constituents.size(); ++k)
    if (source.constituents[k].name == name) return static_cast<int>(k);
  return -1;
}
