/*
 * Passes a station's numbers through one test that throws at the first infinite or NaN value, so
 * the message names the earliest failing item in the order checked.
 */
#include "prediction/station_constants_check.h"

#include <cmath>

#include "common/failure.h"

void require_writable_constants(const StationConstants& station, int location) {
  auto check = [location](double value, const char* what) {
    if (!std::isfinite(value)) {
      fail(failure_code::overflow, location,
           std::string(what) + " is beyond the range of a number");
    }
  };
  check(station.flood_azimuth, "the flood azimuth");
  check(station.ebb_azimuth, "the ebb azimuth");
  check(station.z0, "Z0");
  check(station.station_kind, "the station kind");
  // An amplitude of 0 passes like any finite value; the message does not tell which constituent
  // failed.
  for (int k = 0; k < constituent_count; ++k) {
    check(station.amplitude[k], "an amplitude");
    check(station.minus_epoch[k], "a minus-epoch");
  }
}
