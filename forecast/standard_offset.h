// The standard offset of a time zone from the system's zone data, for the local standard
// time the imported epochs refer to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether the system's zone data (TZDIR, else /usr/share/zoneinfo) hold the IANA zone `zone`
// (without a leading ":"): the C library takes an unknown name for UTC without a word.
bool system_has_zone(const std::string& zone);

// The year whose 15 January and 15 July are tried for a date without daylight saving: the
// station files hold standard time, and the offset of a fixed year keeps an import
// reproducible whatever day it runs on.
inline constexpr int standard_offset_year = 2020;
// The standard (not daylight-saving) offset of a system time zone in hours east, from the
// C library's zone data: the smaller of its offsets on 15 January and 15 July of `year`;
// nothing when the system has no such zone.
std::optional<double> standard_offset_hours(std::string_view time_zone,
                                            int year = standard_offset_year);
