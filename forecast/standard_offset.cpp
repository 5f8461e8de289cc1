#include "forecast/standard_offset.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

// Restores the process's TZ setting when the offset look-up is done with it.
class ZoneSetting {
 public:
  explicit ZoneSetting(const std::string& zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }
  ~ZoneSetting() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneSetting(const ZoneSetting&) = delete;
  ZoneSetting& operator=(const ZoneSetting&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace

// The C library takes an unknown zone name for UTC without a word, so the zone file is
// looked for first.
bool system_has_zone(const std::string& zone) {
  if (zone.empty() || zone.find("..") != std::string::npos || zone.front() == '/') return false;
  const char* dir = std::getenv("TZDIR");
  const std::filesystem::path base = dir && *dir ? dir : "/usr/share/zoneinfo";
  std::error_code error;
  return std::filesystem::is_regular_file(base / zone, error);
}

std::optional<double> standard_offset_hours(std::string_view time_zone, int year) {
  std::string zone(time_zone);
  if (!zone.empty() && zone.front() == ':') zone.erase(0, 1);
  if (!system_has_zone(zone)) return std::nullopt;
  ZoneSetting setting(":" + zone);
  // The smaller of the two offsets: daylight saving moves clocks forward in either
  // hemisphere, and the C library's daylight flag cannot be trusted for it (Europe/Dublin
  // calls its summer time standard and its winter time the saving, which would make Irish
  // standard time UTC+1).
  std::optional<double> smallest;
  for (int month : {1, 7}) {
    std::tm noon_utc{};
    noon_utc.tm_year = year - 1900;
    noon_utc.tm_mon = month - 1;
    noon_utc.tm_mday = 15;
    noon_utc.tm_hour = 12;
    const std::time_t instant = timegm(&noon_utc);
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
    const double hours = static_cast<double>(local.tm_gmtoff) / 3600.0;
    if (!smallest || hours < *smallest) smallest = hours;
  }
  return smallest;
}
