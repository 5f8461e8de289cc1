// Node factors and equilibrium arguments of whole years compared with the yearly tables of
// XTide's harmonics database (Debian xtide-data, read with libtcd), made by others from
// their own generator.
#include <gtest/gtest.h>
#include <tcd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harmonic/angles.h"
#include "harmonic/constituent_catalogue.h"
#include "harmonic/constituent_factors.h"

namespace {

std::string xtide_database() {
  const std::filesystem::path dir = "/usr/share/xtide";
  if (!std::filesystem::exists(dir)) return {};
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".tcd") return entry.path().string();
  }
  return {};
}

// Day number of 00:00 of a Gregorian date (Fliegel and Van Flandern).
double day_number(int year, int month, int day) {
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045 - 0.5;
}

// XTide's names for our constituents, in table order.
constexpr const char* xtide_names[constituent_count] = {
    "M2",  "S2",  "N2",   "K1", "M4",   "O1", "M6", "MK3",  "S4", "MN4", "NU2", "S6",   "MU2",
    "2N2", "OO1", "LDA2", "S1", "M1",   "J1", "MM", "SSA",  "SA", "MSF", "MF",  "RHO1", "Q1",
    "T2",  "R2",  "2Q1",  "P1", "2SM2", "M3", "L2", "2MK3", "K2", "M8",  "MS4"};

// Relative node-factor tolerance. The tables are rounded to four decimals (0.00005) and
// their generator's elements differ slightly from the 1900 cubics, which together stay
// within 0.05% for the main constituents. For OO1, K2, Mf and L2 velmar's factors differ by
// up to 0.25%: they take the obliquity of the date and the exact means in the denominators,
// where the tables hold the obliquity at its 1900 value and use Schureman's tabulated
// constants (the catalogue does as the tables; see below). Still far below what a wrong
// formula gives (fO1 in place of fOO1 is off by 30%).
double node_factor_tolerance(std::string_view name) {
  if (name == "(OO)1" || name == "K2" || name == "Mf" || name == "L2") return 3e-3;
  return 5e-4;
}

TEST(XTideTables, YearlyNodeFactorsAndEquilibriumArguments) {
  const std::string path = xtide_database();
  if (path.empty()) GTEST_SKIP() << "no XTide harmonics database installed";
  ASSERT_TRUE(open_tide_db(const_cast<char*>(path.c_str())));
  const DB_HEADER_PUBLIC header = get_tide_db_header();
  // XTide gives V0+u at 00:00 UTC of January 1 and f for the middle of the year, which is
  // the start and the middle of a case from January 1 to December 31.
  for (int year : {1900, 1950, 1990, 1997, 2006, 2015, 2024, 2090}) {
    const double start = day_number(year, 1, 1);
    const double middle = (start + day_number(year + 1, 1, 1)) / 2;
    const ConstituentFactors f = compute_constituent_factors(compute_elements(start, middle));
    for (int k = 0; k < constituent_count; ++k) {
      const std::string_view name = constituent_names[k];
      // M1: XTide follows the later NOS definition of M1, whose argument and factor are not
      //     Schureman's Qu and 1/Qa form (about 20 degrees and 3% apart).
      // MSf: XTide takes MSf as the compound S2 - M2 (f of M2, u = -(2xi - 2nu)); here it is
      //      the lunisolar fortnightly term with the Mm factor and no u.
      if (name == "M1" || name == "MSf") continue;
      const int n = find_constituent(const_cast<char*>(xtide_names[k]));
      ASSERT_GE(n, 0) << xtide_names[k];
      const int year_index = year - header.start_year;
      const double want_argument = get_equilibrium(n, year_index);
      const double want_factor = get_node_factor(n, year_index);
      const double got_argument = f.equilibrium_argument[k] / deg_to_rad;
      // Equilibrium arguments are tabulated to 0.01 degree; the mean longitude of the moon
      // of the two generators differs by about 0.02 degree, which the constituents carry
      // times their multiple of s (up to 8 for M8).
      EXPECT_NEAR(std::remainder(got_argument - want_argument, 360.0), 0.0, 0.3)
          << name << " " << year << ": want " << want_argument << " got " << got_argument;
      EXPECT_NEAR(f.node_factor[k] / want_factor, 1.0, node_factor_tolerance(name))
          << name << " " << year << ": want " << want_factor << " got " << f.node_factor[k];
      // Speeds are the standard ones of the table (fixed), within their 7 decimals.
      EXPECT_NEAR(f.speed[k] / deg_to_rad, get_speed(n), 5e-7) << name << " " << year;
    }
  }
  close_tide_db();
}

// Every constituent of the database against the catalogue, every year of its tables
// (1700-2100): speeds within 1e-6 degrees an hour, V0+u within 0.015 degrees times (1 + the
// constituent's multiple of s) (the generators' mean longitudes differ by up to 0.01 degree;
// 0.01 degree times (1 + |s|) is exceeded), f within 1.5e-4 (the tables are rounded to 5e-5;
// the largest deviation is 1.3e-4, M1's). A compound constituent's f is a product, so its
// tolerance is the sum of its members' relative ones (1.5e-4 each, times the multiple). No
// constituent is excepted: the catalogue defines each as the database's generator does (MSf as
// S2 - M2, the NOS M1, Foreman's satellites, Schureman's mean-value formulas), and a wrong
// definition is far outside these bounds (O1's factor in place of OO1's is 30 % off, Mm's in
// place of the compound MSf's 9 %, and J1's in place of tau1's satellites 47 %). The tables'
// mean longitudes are those of Terrestrial Time, and so are the catalogue's here. veltide
// takes them in universal time, as NOAA does, because NOAA's published tables follow from
// that (noaa_tables_test); M2's V0 moves 0.02 degree by it in 2026, more as Delta T grows.
TEST(XTideTables, EveryConstituentEveryYearAgainstTheCatalogue) {
  const std::string path = xtide_database();
  if (path.empty()) GTEST_SKIP() << "no XTide harmonics database installed";
  ASSERT_TRUE(open_tide_db(const_cast<char*>(path.c_str())));
  const DB_HEADER_PUBLIC header = get_tide_db_header();
  ASSERT_EQ(header.constituents, 176u);
  const auto catalogue = catalogue_constituents();
  std::vector<int> index(header.constituents);
  for (int n = 0; n < static_cast<int>(header.constituents); ++n) {
    const std::optional<int> k = find_catalogue_constituent(get_constituent(n));
    ASSERT_TRUE(k.has_value()) << get_constituent(n);
    index[static_cast<std::size_t>(n)] = *k;
    EXPECT_NEAR(catalogue_speed(*k) / deg_to_rad, get_speed(n), 1e-6) << get_constituent(n);
  }
  const int years = static_cast<int>(header.number_of_years);
  for (int year = header.start_year; year < header.start_year + years; ++year) {
    const std::vector<CatalogueFactors> f =
        catalogue_factors_of_year(year, MeanLongitudeTime::terrestrial);
    for (int n = 0; n < static_cast<int>(header.constituents); ++n) {
      const std::size_t k = static_cast<std::size_t>(index[static_cast<std::size_t>(n)]);
      const CatalogueConstituent& c = catalogue[k];
      const double argument_tolerance = 0.015 * (1 + std::abs(c.argument.s));
      double factor_tolerance = c.members.empty() ? 1.5e-4 : 0.0;
      for (const CatalogueMember& m : c.members)
        factor_tolerance +=
            std::abs(m.multiple) * 1.5e-4 * f[k].node_factor /
            f[static_cast<std::size_t>(*find_catalogue_constituent(m.name))].node_factor;
      const int year_index = year - header.start_year;
      const double got_argument = f[k].equilibrium_argument / deg_to_rad;
      EXPECT_NEAR(std::remainder(got_argument - get_equilibrium(n, year_index), 360.0), 0.0,
                  argument_tolerance)
          << c.name << " " << year;
      EXPECT_NEAR(f[k].node_factor, get_node_factor(n, year_index), factor_tolerance)
          << c.name << " " << year;
    }
  }
  close_tide_db();
}

}  // namespace
