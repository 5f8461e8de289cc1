#include "forecast/moved_extreme.h"

double moved_extreme_value(double reference_value, double ratio, double difference) {
  return reference_value * ratio + difference;
}

StationEvent moved_event(const StationEvent& reference, const PublishedDifferences& d,
                         bool current) {
  // A high water (a flood's strongest) moves by the high water difference and scales by its
  // ratio; at a current station the weakenings go with the flow they weaken.
  const bool high_side = current ? reference.value > 0 : is_maximum(reference.kind);
  const bool timed_as_high = is_maximum(reference.kind);
  StationEvent moved = reference;
  moved.utc_seconds += 60 * (timed_as_high ? d.high_time_minutes : d.low_time_minutes);
  moved.value = moved_extreme_value(reference.value, high_side ? d.high_ratio : d.low_ratio,
                                    high_side ? d.high_difference : d.low_difference);
  return moved;
}
