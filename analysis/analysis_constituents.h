// The constituents an analysis can fit, seen through a small interface: each one's name and
// speed, and for any instants every one's equilibrium argument V0+u and node factor f. The
// constituent catalogue (harmonic/constituent_catalogue) is the analysis' source; the 37 of
// the station files are another, for mapping a fit onto the station file's places.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct AnalysisConstituent {
  std::string name;
  double speed_degrees_per_hour = 0;
  std::vector<std::string> other_names;  // the spellings of other sources ("Mu2", "(2N)2")
};

// V0+u (degrees, Greenwich) and f of every constituent of a source, in the source's order:
// V0 at one instant, u and f at another (the published tables take V0 at a year's start and
// u and f at its middle).
struct ConstituentArguments {
  std::vector<double> equilibrium_degrees;
  std::vector<double> node_factor;
};

struct ConstituentSource {
  std::string description;  // for reports: "the 37 constituents of the station files"
  std::vector<AnalysisConstituent> constituents;
  std::function<ConstituentArguments(double v0_utc_seconds, double factor_utc_seconds)> arguments;
};

// Every constituent of the catalogue, by its catalogue names, with its speeds, arguments and
// node factors (V0 from the mean longitudes in universal time, as the catalogue takes them).
ConstituentSource catalogue_constituent_source();

// The 37 constituents of the station files, with the speeds, arguments and node factors
// of harmonic/constituent_factors (Schureman): V0 from the elements at 00:00 UTC of its
// instant's day carried to the instant at the constituent's speed.
ConstituentSource station_file_constituents();

// A constituent's position in the source by name (case as written), -1 when it has none.
int constituent_position(const ConstituentSource& source, std::string_view name);
