#include "tools/velfit/reading_zone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "forecast/output_clock.h"
#include "forecast/standard_offset.h"

std::optional<ZoneClock> reading_zone(const std::string& name) {
  if (!system_has_zone(name)) return std::nullopt;
  const std::optional<OutputClock> clock = zone_clock(name);
  if (!clock) return std::nullopt;
  ZoneClock zone;
  zone.name = name;
  zone.instants = [clock = *clock](double wall_seconds) {
    // The offsets in force within a day either side hold every offset the wall time can
    // have (zones are within 14 hours of UTC, and no zone changes twice in two days); each
    // gives an instant, which is one of the wall time's when the clock shows that offset
    // there.
    const auto wall = static_cast<std::int64_t>(std::floor(wall_seconds));
    const double fraction = wall_seconds - static_cast<double>(wall);
    std::vector<int> offsets;
    for (std::int64_t probe : {wall - 86400, wall, wall + 86400}) {
      const int offset = read_clock(clock, probe).offset_seconds;
      if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end())
        offsets.push_back(offset);
    }
    std::vector<double> instants;
    for (int offset : offsets) {
      const std::int64_t instant = wall - offset;
      if (read_clock(clock, instant).offset_seconds == offset)
        instants.push_back(static_cast<double>(instant) + fraction);
    }
    std::sort(instants.begin(), instants.end());
    return instants;
  };
  return zone;
}
