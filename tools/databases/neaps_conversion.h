// The conversion of a station of the world tide database (@neaps/tide-database) into the
// records velimport already imports: constituent names matched to the 37, the datum the
// heights are referred to, the station's facts (licence, attribution, source), names that
// tell apart stations of the same name, and the subordinate differences.
//
// Conventions: the database's phase is the Greenwich phase G (degrees), referred to UTC and
// used as cos(speed x t + V0 + u - G), t in UTC; its amplitudes are in metres (knots for a
// current). A station file holds epochs for local standard time L (hours east), so the
// stored epoch is k' = G + speed x L (the database's meridian is Greenwich, zone 0), where L
// is the smaller of the zone's UTC offsets on 15 January and 15 July. Heights are above the
// datum of neaps_datum(): Z0 = MSL - that datum. Amplitudes stay in metres (the station's
// units, METRIC); currents stay in knots (ENGLISH) unless --metric asks for metres per
// second.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/databases/database_station.h"
#include "tools/databases/harmonic_database.h"
#include "tools/databases/neaps_database.h"

// The name under which a database constituent enters the 37 (its name in
// database_constituent_names, e.g. "LDA2" for "LAM2", "lambda2" and "LAMBDA2"), matched
// without regard to case and brackets, with a table for the spellings that differ; nothing
// for a constituent outside the 37. SA_KV and S1_KV (the Norwegian stations' annual and
// solar diurnal terms) are taken as Sa and S1: the same speeds, Greenwich phases like the
// others.
std::optional<std::string> neaps_constituent_name(std::string_view name);

// The datum a tide station's heights are referred to: the database's chart datum where it
// names one and gives its level (STND counts as none), else MLLW, else mean sea level.
struct NeapsDatum {
  std::string name;  // "LAT", "MLLW", "MSL" ...
  double z0 = 0;     // mean sea level above that datum, metres
};
NeapsDatum neaps_datum(const NeapsStation& station);
// The station's datums as levels above neaps_datum()'s, metres to the millimetre (as the
// station file keeps Z0, so that MSL among them is the stored Z0), by the database's names;
// the database's ranges and intervals (GT, MN, DHQ, DLQ, HWI, LWI, CRD_OFFSET) are no
// levels and are left out. Empty where the database gives no MSL (the heights are then
// on a mean sea level whose place among the other datums is unknown).
std::map<std::string, double> neaps_datum_levels(const NeapsStation& station);

// What a user should know of a station and what the station facts keep of it.
struct NeapsFacts {
  std::string source_id;  // the database's id
  std::string source;     // e.g. "TICON-4"
  std::string time_zone;  // IANA
  double latitude_deg = 0, longitude_deg = 0;
  std::string datum;  // the datum's name; empty for a current station
  std::string license, license_url, attribution;
  bool commercial_use = true;
  std::string differences;  // a subordinate's differences, as text; empty for a reference
};
NeapsFacts neaps_facts(const NeapsStation& station);

// The names a listing shows and an import finds, parallel to `stations`: the database's
// name, with ", country" added where names read the same ignoring case, then ", region,
// country", and last the id in brackets.
std::vector<std::string> neaps_display_names(const std::vector<NeapsStation>& stations);

// The station's full name for its facts and its import report: its name, region and
// country ("Aberdeen, WA, United States"), those it has.
std::string neaps_full_name(const NeapsStation& station);

// The names the station list gives the database's stations, parallel to `stations`: each
// readable within the record's 40 characters and unlike every other (without regard to case,
// accents and punctuation), also unlike each of `taken` (folded_name of xtide-data's list
// names). The rule, each step only for the names still alike after the one before:
//   1. the station's own name ("Brest"), shortened as record_station_name shortens names;
//   2. its region added ("Aberdeen, WA"; "Aberdeen, Scotland");
//   3. its country added ("Port Sulphur, LA, US"), state, province and country names
//      abbreviated where the name would not fit;
//   4. a short form of its id in brackets, the name cut to leave room for it: the gauge code
//      of a TICON-4 id ("Port Sulphur, LA, US (crms0119)"), else the id after the source's
//      "noaa/" ("Hell Gate, NY, US (NYH1924@6)");
//   5. last, the whole id after the source's prefix in brackets.
std::vector<std::string> neaps_list_names(const std::vector<NeapsStation>& stations,
                                          const std::set<std::string>& taken);

// The station meant by `wanted`: its id, or a display name equal to it ignoring case; else
// the stations whose name, region, country and id together contain every word of `wanted`
// (ignoring case), a reference station before subordinate ones when exactly one reference
// station matches. Throws ImportError naming the candidates or saying that none matches.
std::size_t find_neaps_station(const std::vector<NeapsStation>& stations,
                               const std::vector<std::string>& display_names,
                               const std::string& wanted);

// Why a station cannot be imported, or nothing when it can: a reference station without
// constituents, a subordinate whose reference lacks them.
std::optional<std::string> neaps_refusal(const NeapsStation& station,
                                         const NeapsStation* reference);
// Why velimport refuses to import a station: neaps_refusal's reasons, and a subordinate
// station whose time differences are too far apart for its derived constants
// (far_apart_time_differences). veltide, which moves the reference's extremes instead of
// deriving constants, predicts those.
std::optional<std::string> neaps_import_refusal(const NeapsStation& station,
                                                const NeapsStation* reference);

// Where a station comes from, for its stored facts: the database and version, the id, the
// licence (with "not for commercial use" where it forbids that) and the attribution as the
// database words it.
DatabaseProvenance neaps_provenance(const NeapsStation& station);

// A reference station as velimport's conversion takes it (level units "meters" or "knots",
// epochs referred to Greenwich, constituents renamed to the 37's database names; those
// outside keep the database's name and are left out by the conversion).
DatabaseStation neaps_reference_station(const NeapsStation& station, const std::string& name);

// A subordinate station's differences in the form of the subordinate import.
DatabaseSubordinate neaps_subordinate(const NeapsStation& station, const std::string& name);
