// Writes the table of how closely veltide's default prediction (the yearly method, every
// constituent from the catalogue) follows the world tide database's own predictor with all
// constituents, in both of its nodal corrections (neaps_yearly_agreement.txt): the five
// named ports and 100 TICON-4 reference tide stations drawn at random (a fixed seed), then
// each constituent whose terms differ between the predictor and the catalogue. Usage:
//   neaps_yearly_table [ID...] > neaps_yearly_agreement.txt
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "harmonic/angles.h"
#include "harmonic/constituent_catalogue.h"
#include "tools/databases/neaps_database.h"
#include "tools/velimport/measure/percentile.h"
#include "tools/velimport/neaps_agreement.h"

namespace {

// Chooses the stations, measures how far the predictor's constituent terms lie from the
// catalogue's, then compares whole predictions station by station. The set of differing names has
// to be complete before the station loop, because the third measurement of each station leaves
// those names out. By default chosen holds the named ports first and the random sample after them,
// and named marks the boundary that the sample heading, the sample medians and the closing cost
// lists rely on. Mode 0 is Schureman and mode 1 IHO wherever deviations is indexed.
const char* const named_ports[] = {"ticon/aberdeen-abe-gbr-bodc", "ticon/brest-822-fra-uhslc_fd",
                                   "ticon/halifax-275-can-uhslc_fd", "ticon/kobe-ma31-jpn-jodc_jma",
                                   "ticon/sydney_fort_denison-60370-aus-bom"};
constexpr int sample_size = 100;
// The generator's numbers are fixed by the C++ standard for a given seed, but std::shuffle's use
// of them is not, so the same sample is certain only with the same standard library and the same
// station list.
constexpr unsigned sample_seed = 31;
// The Julian day of 1 January 1970, 00:00 UTC; subtracting it turns a catalogue day into days
// since the Unix epoch. For 1 January 2026, 2461041.5 - 2440587.5 = 20454 days, or 1767225600000
// ms.
constexpr double unix_epoch_day = 2440587.5;

// Folds the difference into -180 to 180, so that angles either side of 0 count as close: 359 and 1
// give 358, then -2. fmod keeps the sign of a - b, hence a correction for each direction.
double angle_difference_deg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<NeapsStation>& stations = neaps_stations();
  std::vector<const NeapsStation*> chosen;
  std::vector<std::string> wanted(argv + 1, argv + argc);
  // Stays 0 when IDs are given, so the cost lists per port at the end then have no lines.
  int named = 0;
  if (wanted.empty()) {
    for (const char* id : named_ports) wanted.push_back(id);
    named = static_cast<int>(wanted.size());
    std::vector<const NeapsStation*> ticon;
    for (const NeapsStation& s : stations)
      if (s.id.starts_with("ticon/") && !s.subordinate && !s.current && !s.constituents.empty())
        ticon.push_back(&s);
    std::mt19937 random(sample_seed);
    std::shuffle(ticon.begin(), ticon.end(), random);
    for (int i = 0; i < sample_size && i < static_cast<int>(ticon.size()); ++i)
      wanted.push_back(ticon[static_cast<std::size_t>(i)]->id);
  }
  // Keeps the order of wanted, and an ID the database lacks adds nothing. Each named port
  // therefore has to exist there, or named no longer marks where the sample begins.
  for (const std::string& id : wanted)
    for (const NeapsStation& s : stations)
      if (s.id == id) chosen.push_back(&s);

  NeapsPredictor predictor;
  // Each constituent name of the database, the predictor's terms against the catalogue's at
  // 00:00 UTC of 1 January of each year 2020-2039 (a whole nodal cycle): V0+u and f both at
  // that instant.
  std::set<std::string> names;
  // The set drops repeats and sorts the names, which fixes the order of the constituent lists
  // printed below.
  for (const NeapsStation& s : stations)
    for (const NeapsConstituent& c : s.constituents) names.insert(c.name);
  const std::vector<std::string> asked(names.begin(), names.end());
  // Holds the largest absolute differences over the years, in degrees an hour, degrees and f.
  // known turns true only when the predictor returned the name and the catalogue has it, so that a
  // default entry's zeros are not taken for perfect agreement.
  struct Deviation {
    double speed = 0, argument = 0, factor = 0;
    bool known = false;
  };
  std::map<std::string, Deviation> deviations[2];
  for (int year = 2020; year < 2040; ++year) {
    const double day = catalogue_day_number(year, 1, 1);
    const std::vector<CatalogueFactors> ours = catalogue_factors(day, day);
    for (int m = 0; m < 2; ++m) {
      const auto mode = m == 0 ? NodeCorrections::schureman : NodeCorrections::iho;
      for (const NeapsPredictor::Terms& t :
           predictor.terms(asked, (day - unix_epoch_day) * 86400000.0, mode)) {
        const std::optional<int> k = find_catalogue_constituent(t.name);
        if (!k) continue;
        const CatalogueFactors& c = ours[static_cast<std::size_t>(*k)];
        Deviation& d = deviations[m][t.name];
        d.known = true;
        // The catalogue works in radians, so its speed and argument are divided by deg_to_rad
        // before they meet the predictor's degrees.
        d.speed = std::max(d.speed, std::fabs(c.speed / deg_to_rad - t.speed_deg_per_hour));
        d.argument = std::max(
            d.argument,
            std::fabs(angle_difference_deg(c.equilibrium_argument / deg_to_rad, t.argument_deg)));
        d.factor = std::max(d.factor, std::fabs(c.node_factor - t.node_factor));
      }
    }
  }
  // The names whose terms the two define otherwise (beyond 0.5 degree or 0.02 in f in
  // either mode), and those the predictor does not know.
  std::set<std::string> differing;
  for (const std::string& name : asked) {
    // operator[] adds a default entry, with known false, for a name that was never compared. One
    // threshold reached in one mode is enough: an argument 0.4 degree apart with f 0.025 apart
    // differs. The speed is not tested.
    const Deviation x = deviations[0][name], y = deviations[1][name];
    if (!x.known || x.argument >= 0.5 || x.factor >= 0.02 || y.argument >= 0.5 || y.factor >= 0.02)
      differing.insert(name);
  }
  std::printf(
      "# veltide's default prediction (the yearly method: each UTC year's f and V0+u from the\n"
      "# constituent catalogue, every constituent of the station, each phase as the database\n"
      "# gives it, as the import and veltide read it) against @neaps/tide-predictor\n"
      "# 0.11.0 with every constituent (SA_KV and S1_KV given as SA and S1), January 2026 in\n"
      "# each station's standard time; the predictor's extremes paired with veltide's nearest\n"
      "# of the same kind within %.0f h. Schureman: the predictor's nodeCorrections\n"
      "# \"schureman\"; IHO: its default \"iho\". Levels in metres, times in minutes.\n"
      "# The five named ports, then %d TICON-4 reference tide stations drawn with seed %u.\n"
      "# Last columns: Schureman, both sums without the constituents listed further down\n"
      "# (defined otherwise by the two, or unknown to the predictor).\n"
      "# id | Schureman: level med max, extreme min med max, unpaired/listed | IHO: the same |"
      " aligned: level med, extreme min med max\n",
      extreme_pairing_hours, sample_size, sample_seed);
  std::vector<double> sample_schureman, sample_iho, sample_aligned;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const NeapsStation& s = *chosen[i];
    if (static_cast<int>(i) == named) std::printf("# %d random TICON-4 stations\n", sample_size);
    const double zone = stored_neaps_station(s).zone_hours;
    const PredictionAgreement a =
        measure_yearly_agreement(s, zone, predictor, NodeCorrections::schureman);
    const PredictionAgreement b =
        measure_yearly_agreement(s, zone, predictor, NodeCorrections::iho);
    // With the differing names left out of both sums, this run shows what remains between the
    // curves once the definitions agree within the thresholds.
    const PredictionAgreement c =
        measure_yearly_agreement(s, zone, predictor, NodeCorrections::schureman, differing);
    std::printf(
        "%s | %.4f %.4f  %.2f %.1f  %d/%d | %.4f %.4f  %.2f %.1f  %d/%d | %.4f  %.2f %.1f\n",
        s.id.c_str(), a.median_value, a.largest_value, a.median_minutes, a.largest_minutes,
        a.unpaired, a.reference_extremes, b.median_value, b.largest_value, b.median_minutes,
        b.largest_minutes, b.unpaired, b.reference_extremes, c.median_value, c.median_minutes,
        c.largest_minutes);
    // Named ports and stations without a paired extreme stay out of the sample, as a median over
    // no pairs says nothing. The three lists can therefore differ in length; the count printed
    // below is the Schureman list's.
    if (static_cast<int>(i) >= named && c.extremes > 0) sample_aligned.push_back(c.median_minutes);
    if (static_cast<int>(i) >= named && a.extremes > 0)
      sample_schureman.push_back(a.median_minutes);
    if (static_cast<int>(i) >= named && b.extremes > 0) sample_iho.push_back(b.median_minutes);
  }
  std::printf(
      "# over the %zu random stations with extremes paired: median of the medians |dt| %.2f min"
      " (Schureman), %.2f min (IHO), %.2f min (aligned); 95th percentile %.2f, %.2f and %.2f\n",
      sample_schureman.size(), percentile(sample_schureman, 0.5), percentile(sample_iho, 0.5),
      percentile(sample_aligned, 0.5), percentile(sample_schureman, 0.95),
      percentile(sample_iho, 0.95), percentile(sample_aligned, 0.95));

  std::printf(
      "# Constituents whose terms differ: each name of the database, the predictor's speed,\n"
      "# V0+u and f against the catalogue's at 00:00 UTC of 1 January 2020-2039, largest\n"
      "# |difference| (degrees an hour, degrees, f) where V0+u is 0.5 degree or more apart or f\n"
      "# 0.02 or more in either mode.\n"
      "# name | Schureman: speed V0+u f | IHO: speed V0+u f\n");
  std::vector<std::string> unknown;
  for (const std::string& name : asked) {
    const Deviation a = deviations[0][name], b = deviations[1][name];
    if (!a.known) {
      unknown.push_back(name);
      continue;
    }
    // The reverse, for known names, of the test that filled differing; the thresholds in both
    // places must be changed together.
    if (a.argument < 0.5 && a.factor < 0.02 && b.argument < 0.5 && b.factor < 0.02) continue;
    std::printf("%s | %.7f %.2f %.4f | %.7f %.2f %.4f\n", name.c_str(), a.speed, a.argument,
                a.factor, b.speed, b.argument, b.factor);
  }
  // What each differing definition costs at the named ports: amplitude x |f e^i(V0+u)
  // ours - theirs| at 00:00 UTC of 1 January 2026, the largest three.
  const double day = catalogue_day_number(2026, 1, 1);
  const std::vector<CatalogueFactors> ours = catalogue_factors(day, day);
  for (int m = 0; m < 2; ++m) {
    const auto mode = m == 0 ? NodeCorrections::schureman : NodeCorrections::iho;
    std::printf("# the largest terms of the difference, 2026-01-01 00:00 UTC (%s), metres:\n",
                node_corrections_name(mode));
    for (int i = 0; i < named && i < static_cast<int>(chosen.size()); ++i) {
      const NeapsStation& s = *chosen[static_cast<std::size_t>(i)];
      std::vector<std::string> own_names;
      for (const NeapsConstituent& c : s.constituents) own_names.push_back(c.name);
      std::vector<std::pair<double, std::string>> costs;
      for (const NeapsPredictor::Terms& t :
           predictor.terms(own_names, (day - unix_epoch_day) * 86400000.0, mode)) {
        const std::optional<int> k = find_catalogue_constituent(t.name);
        if (!k) continue;
        const CatalogueFactors& c = ours[static_cast<std::size_t>(*k)];
        // The amplitude is looked up by name, so it stays 0 if the predictor returns a name the
        // station does not carry.
        double amplitude = 0;
        for (const NeapsConstituent& n : s.constituents)
          if (n.name == t.name) amplitude = n.amplitude;
        // Each side's term is a vector of length f at the angle V0+u, and the cost is the
        // amplitude times the distance between their tips. With f 1 on both sides and the angles
        // 180 degrees apart the distance is 2, so an amplitude of 0.05 m costs 0.10 m.
        const double x1 = c.node_factor * std::cos(c.equilibrium_argument),
                     y1 = c.node_factor * std::sin(c.equilibrium_argument);
        const double x2 = t.node_factor * std::cos(t.argument_deg * deg_to_rad),
                     y2 = t.node_factor * std::sin(t.argument_deg * deg_to_rad);
        costs.push_back({amplitude * std::hypot(x1 - x2, y1 - y2), t.name});
      }
      // Sorting through reverse iterators puts the largest cost first, and at most four are then
      // printed.
      std::sort(costs.rbegin(), costs.rend());
      std::printf("#   %s:", s.id.c_str());
      for (std::size_t n = 0; n < 4 && n < costs.size(); ++n)
        std::printf(" %s %.4f", costs[n].second.c_str(), costs[n].first);
      std::printf("\n");
    }
  }
  std::printf(
      "# The terms above are the catalogue's and the predictor's for the same phase. The\n"
      "# predictor turns M3 half a turn from Schureman's 3T - 3s + 3h; the database's M3 phases\n"
      "# are not: NOAA's stations carry NOAA's own (San Francisco 37.6, as xtide-data's; NOAA's\n"
      "# published heights at Mayport agree with the unturned M3), and TICON-4's agree with\n"
      "# NOAA's at neighbouring gauges. So M3 parts the two curves by twice its amplitude.\n");
  std::printf("# the predictor knows no");
  for (const std::string& name : unknown) std::printf(" %s", name.c_str());
  std::printf(" (%zu of the database's %zu names; it leaves them out)\n", unknown.size(),
              asked.size());
  return 0;
}
