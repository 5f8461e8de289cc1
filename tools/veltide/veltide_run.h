// One veltide run without its shell: the station found, the clock, interval, datum and
// units settled, the prediction made and its report formatted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tools/databases/station_source.h"
#include "tools/veltide/report_formats.h"
#include "tools/veltide/sky_report.h"
#include "tools/veltide/veltide_options.h"

// Where a run's outputs go: the report's text, in chunks as it is predicted, and the bytes
// of each picture and of the calendar, under the name its option gives.
struct VeltideOutputs {
  std::function<void(std::string_view)> text;
  NamedFileWriter file;
};

// One run. `now_utc_seconds` is the instant "today" is read at. Throws UsageError (a bad
// zone, datum or interval: status 2), StationNameError (status 2), std::runtime_error (a
// station that cannot be read: status 1) and what the outputs throw.
void run_veltide(const VeltideOptions& options, std::int64_t now_utc_seconds,
                 const VeltideOutputs& outputs);
// The report's text whole; pictures and the calendar replace their files.
std::string run_veltide(const VeltideOptions& options, std::int64_t now_utc_seconds);

// The clock a report is read on: --zone station gives the station's zone when its facts
// name one the system has, else its local standard time. `standard_offset_hours` is the
// offset of that standard time (the station's, or --standard-offset's); nothing when
// neither says, and then only the standard time of the constants themselves can be shown
// (station and lst): UTC and any other zone are refused. Throws UsageError.
OutputClock report_clock(const std::string& zone_choice, const FoundStation& station,
                         std::optional<double> standard_offset_hours,
                         std::vector<std::string>& notes);

// The one line that refuses `what` (an option that needs instants of UTC) at a station whose
// constants' standard time is not known, naming --standard-offset.
std::string unknown_clock_refusal(const std::string& what);
