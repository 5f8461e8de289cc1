// The constituents an analysis can fit, seen through a small interface: each one's name and
// speed, and at any instant every one's equilibrium argument V0+u and node factor f. The
// dialogue's 37 are one such source; a catalogue of more constituents is another.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct AnalysisConstituent {
  std::string name;
  double speed_degrees_per_hour = 0;
};

// V0+u (degrees, Greenwich, at the instant asked for) and f of every constituent of a
// source, in the source's order.
struct ConstituentArguments {
  std::vector<double> equilibrium_degrees;
  std::vector<double> node_factor;
};

struct ConstituentSource {
  std::string description;  // for reports: "the 37 constituents of the station files"
  std::vector<AnalysisConstituent> constituents;
  std::function<ConstituentArguments(double utc_seconds)> arguments_at;
};

// The 37 constituents of the station files, with the speeds, arguments and node factors
// of harmonic/ (Schureman): V0 from the elements at 00:00 UTC of the instant's day carried
// to the instant at the constituent's speed, u and f at the instant itself.
ConstituentSource station_file_constituents();

// A constituent's position in the source by name (case as written), -1 when it has none.
int constituent_position(const ConstituentSource& source, std::string_view name);
