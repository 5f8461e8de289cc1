// What veltide adds of the sky to a run: the sun's and the moon's events as report rows, the
// windows of a condition, and the graph and calendar files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphs/curve_source.h"
#include "sky/altitude_crossings.h"
#include "tools/veltide/report_formats.h"
#include "tools/veltide/sky_options.h"

// The clock of the graphs and calendars that reads as `clock` does.
StationClock station_clock_of(const OutputClock& clock);

// The sun's and moon's events of [from, to) as rows (sunrise, sunset, moonrise, moonset, the
// phases; civil dawn and dusk with `twilight`), and for each day of the clock without them a
// row at its 00:00 saying so ("sun up all day", "no moonrise", ...).
std::vector<ReportRow> sky_rows(const Observer& observer, const OutputClock& clock,
                                std::int64_t from_utc, std::int64_t to_utc, bool twilight);

// The windows of [from, to) where the shown curve meets the options' condition, its turning
// points given; daylight from the observer when asked for.
std::vector<ReportWindow> report_windows(const std::function<CurveSample(double utc)>& shown_at,
                                         const std::vector<double>& turning_utc,
                                         std::int64_t from_utc, std::int64_t to_utc,
                                         const SkyOptions& options,
                                         const std::optional<Observer>& observer);

// "height above 8.00 ft, in daylight, at least 1h00m"
std::string window_rule_words(const SkyOptions& options, bool current, const std::string& symbol);

// Where a picture's or the calendar's bytes go: the file named by its option.
using NamedFileWriter = std::function<void(const std::string& path, std::string_view bytes)>;

// Makes the graph (--svg, --png) of [from, to), its windows those of the report, and the
// calendar (--html) of the months of `calendar_curve` with the windows of those months,
// giving each file's bytes to `write_file`. Throws UsageError for a graph longer than
// longest_graph_days; what `write_file` throws.
void write_pictures(const SkyOptions& options, const Report& report, const CurveSource& curve,
                    std::int64_t from_utc, std::int64_t to_utc,
                    const std::optional<Observer>& observer, const NamedFileWriter& write_file);
void write_calendar(const SkyOptions& options, const Report& report, const CurveSource& curve,
                    int year, int month, int month_count, const std::optional<Observer>& observer,
                    const std::vector<ReportWindow>& windows, const NamedFileWriter& write_file);
