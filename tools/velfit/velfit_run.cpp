/*
 * Takes one run from the record's text to the finished report: read, analyse, then store and draw
 * if asked, then word the report. Each step uses the result of those before it, and errors are
 * thrown to the caller. Storing comes before drawing, so a graph that fails leaves the station
 * stored. The report comes last because it names the stored file. Notices gather in the outcome
 * and are lost if a later step throws.
 */
#include "tools/velfit/velfit_run.h"

#include <algorithm>
#include <filesystem>

#include "analysis/readings_csv.h"
#include "analysis/tidal_analysis.h"
#include "common/file_system.h"
#include "graphs/graph_geometry.h"
#include "graphs/png_graph.h"
#include "graphs/svg_graph.h"
#include "tools/velfit/analysis_report.h"
#include "tools/velfit/analysis_station.h"
#include "tools/velfit/reading_zone.h"

namespace {

// The readings, the fit and the residual, each at most `most` points (every n-th reading of
// a long record: a picture 1,400 pixels wide shows no more).
GraphInput analysis_graph(const AnalysisResult& result, const std::string& title) {
  constexpr std::size_t most = 4000;
  // The lower bound of 1 is needed: 1,000 readings give 1000 / 4000 = 0, and a step of 0 would
  // never end the loop below.
  const std::size_t every = std::max<std::size_t>(1, result.times.size() / most);
  GraphInput input;
  input.title = title;
  input.units = result.units;
  input.current = result.kind == ReadingKind::current;
  input.start_utc = result.start_utc_seconds;
  input.end_utc = result.end_utc_seconds;
  input.width_px = 1400;
  input.height_px = 480;
  input.series_label = "fit";
  GraphInput::Overlay readings{
      "readings", input.current ? "readings along the axis" : "readings", {}};
  GraphInput::Overlay residual{"residual", "residual", {}};
  for (std::size_t i = 0; i < result.times.size(); i += every) {
    const double t = result.times[i];
    // The fit is recovered as reading minus residual: a reading of 2.0 with a residual of 0.3
    // gives 1.7. One index serves all three curves, so their points share the same times.
    input.series.push_back({t, result.values[i] - result.solution.residual[i]});
    readings.points.push_back({t, result.values[i]});
    residual.points.push_back({t, result.solution.residual[i]});
  }
  input.overlays = {readings, residual};
  return input;
}

}  // namespace

VelfitOutcome run_velfit(const VelfitOptions& options) {
  VelfitOutcome outcome;
  const std::string text = read_input_file(options.file);
  ReadingsOptions reading = options.reading;
  reading.zone_named = reading_zone;  // --zone America/New_York, "Time (Europe/Paris)"
  const ReadingRecord record = read_readings_csv(text, reading);
  const AnalysisResult result =
      analyse_readings(record, catalogue_constituent_source(), options.analysis);
  const std::string record_name = std::filesystem::path(options.file).filename().string();

  // The report holds pointers to the record, the result and the analysis options, so these must
  // live until the report is worded at the end.
  ReportInput report{record_name, &record, &result, &options.analysis, {}};
  if (options.store) {
    // Readings on a zone's clock name the station's zone when --tz does not.
    VelfitOptions station_options = options;
    // A slash marks a zone's name such as America/New_York; "UTC" or an offset like -05:00 has
    // none and is not put in the facts.
    if (station_options.time_zone.empty() && record.zone.find('/') != std::string::npos)
      station_options.time_zone = record.zone;
    const AnalysisStation station = analysis_station(result, station_options, record_name);
    // A refusal throws from here, before any graph is drawn or report made.
    store_analysis_station(station, options.replace);
    report.stored = station.file_name;
    outcome.notices.push_back("stored " + station.file_name + " with its record in STALIST.T&C");
    if (!station.left_out.empty()) {
      std::string names;
      for (const std::string& n : station.left_out) names += " " + n;
      outcome.notices.push_back("the station file's 37 have no place for" + names +
                                " (kept in its facts)");
    }
  }
  if (options.graph) {
    const std::string title =
        (options.name.empty() ? record_name : options.name) + ": readings, fit and residual";
    const GraphGeometry geometry = graph_geometry(analysis_graph(result, title));
    std::string bytes;
    if (options.graph->ends_with(".png")) {
      std::string error;
      if (!png_graph(geometry, bytes, error)) throw std::runtime_error("the graph: " + error);
    } else {
      bytes = svg_document(geometry);
    }
    // The picture is complete in memory before the file is touched, so a failed drawing leaves an
    // earlier graph as it was.
    replace_file(*options.graph, bytes);
    outcome.notices.push_back("drew " + *options.graph);
  }
  outcome.report = options.json ? analysis_json_report(report) : analysis_text_report(report);
  return outcome;
}
