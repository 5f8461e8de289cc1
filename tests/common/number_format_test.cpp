// Tests of the number output: free format, the "#" templates and the text field.
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct TemplateCase {
  double value;
  const char* template_text;
  const char* want;
};

class FormatUsingTest : public testing::TestWithParam<TemplateCase> {};

TEST_P(FormatUsingTest, GivesTheField) {
  const TemplateCase& c = GetParam();
  EXPECT_EQ(format_using(c.value, c.template_text), c.want)
      << "value " << c.value << " in \"" << c.template_text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Templates, FormatUsingTest,
    testing::Values(
        // Station file examples: z0, amplitude, minus-epoch, azimuths, kind.
        TemplateCase{2.345, "##.###", " 2.345"}, TemplateCase{1.234, "##.###", " 1.234"},
        TemplateCase{-123.4, "####.#", "-123.4"}, TemplateCase{45, "####.#", "  45.0"},
        TemplateCase{225, "####.#", " 225.0"}, TemplateCase{0, "####.#", "   0.0"},
        TemplateCase{2, "####.#", "   2.0"}, TemplateCase{2, "#", "2"}, TemplateCase{0, "#", "0"},
        // Rounding to the decimals shown, ties away from zero on the 15-digit decimal form
        // (2.675 and -2.675 are stored just below their decimal value in binary).
        TemplateCase{2.675, "##.##", " 2.68"}, TemplateCase{-2.675, "##.##", "-2.68"},
        TemplateCase{0.0004, "##.###", " 0.000"}, TemplateCase{0.0006, "##.###", " 0.001"},
        TemplateCase{0.0005, "##.###", " 0.001"}, TemplateCase{1.2345, "###.###", "  1.235"},
        TemplateCase{0.15, "#.#", "0.2"}, TemplateCase{0.5, "#", "1"}, TemplateCase{0.49, "#", "0"},
        TemplateCase{9.96, "####.#", "  10.0"},
        TemplateCase{3.14159265358979, "###.#######", "  3.1415927"},
        TemplateCase{-0.000001, "####.######", "  -0.000001"},
        // A negative value that rounds to zero keeps its sign.
        TemplateCase{-0.04, "####.#", "  -0.0"}, TemplateCase{-0.0004, "##.###", "-0.000"},
        // The minus sign takes a digit position.
        TemplateCase{-9.999, "##.###", "-9.999"}, TemplateCase{99.999, "##.###", "99.999"},
        TemplateCase{-999.9, "####.#", "-999.9"}, TemplateCase{9999.9, "####.#", "9999.9"},
        // Too wide: "%" and the whole value with the template's decimals; fit judged after
        // rounding.
        TemplateCase{123.4, "##.###", "%123.400"}, TemplateCase{-10, "##.###", "%-10.000"},
        TemplateCase{99.9996, "##.###", "%100.000"}, TemplateCase{99.9994, "##.###", "99.999"},
        TemplateCase{10000, "####.#", "%10000.0"}, TemplateCase{-1, "#", "%-1"},
        TemplateCase{12, "#", "%12"}, TemplateCase{9.6, "#", "%10"},
        TemplateCase{-1000.04, "####.#", "%-1000.0"},
        // Literal text around the field is copied.
        TemplateCase{5, "## HRS   ", " 5 HRS   "}, TemplateCase{-5, "## HRS   ", "-5 HRS   "},
        TemplateCase{123, "## HRS   ", "%123 HRS   "},
        TemplateCase{12.34, "####.#   ", "  12.3   "},
        // Integer templates, and the wider ones of the reports.
        TemplateCase{1987, "####", "1987"}, TemplateCase{-12.5, "####", " -13"},
        TemplateCase{12345678.125, "##########.##", "  12345678.13"},
        TemplateCase{-1.23456789, "##.#####", "-1.23457"},
        TemplateCase{12.3456, "###.##", " 12.35"}, TemplateCase{-0.0625, "###.###", " -0.063"},
        TemplateCase{1.0625, "####.###", "   1.063"}, TemplateCase{7.5, "###.####", "  7.5000"},
        // No room for the zero before the point: it is left out.
        TemplateCase{-0.5, "#.#", "-.5"}));

TEST(FormatUsing, HugeValueGivesTheOverflowFormWithAllItsDigits) {
  const std::string got = format_using(1e300, "##.###");
  // 1e300 to 15 significant digits is 1 followed by 300 zeros.
  const std::string want = "%1" + std::string(300, '0') + ".000";
  EXPECT_EQ(got, want);
  EXPECT_EQ(format_using(-1e300, "#"), "%-1" + std::string(300, '0'));
}

TEST(FormatUsing, ValueNotANumberGivesTheOverflowMarker) {
  EXPECT_EQ(format_using(std::numeric_limits<double>::infinity(), "##.###"), "%INF");
  EXPECT_EQ(format_using(-std::numeric_limits<double>::infinity(), "####.#"), "%-INF");
  EXPECT_EQ(format_using(std::nan(""), "## HRS   "), "%NAN HRS   ");
}

struct FreeCase {
  double value;
  const char* want;
};

class FormatFreeTest : public testing::TestWithParam<FreeCase> {};

TEST_P(FormatFreeTest, GivesSignDigitsAndBlank) {
  const FreeCase& c = GetParam();
  EXPECT_EQ(format_free(c.value), c.want) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatFreeTest,
    testing::Values(FreeCase{0, " 0 "}, FreeCase{-0.0, " 0 "}, FreeCase{45, " 45 "},
                    FreeCase{225, " 225 "}, FreeCase{-3, "-3 "}, FreeCase{0.5, " .5 "},
                    FreeCase{-0.5, "-.5 "}, FreeCase{12.25, " 12.25 "}, FreeCase{100, " 100 "},
                    FreeCase{-0.0625, "-.0625 "}, FreeCase{1.0 / 3.0, " .333333333333333 "},
                    FreeCase{2.0 / 3.0, " .666666666666667 "},
                    FreeCase{123456789012345.0, " 123456789012345 "},
                    // Fifteen significant digits hide the binary error of 0.1 + 0.2.
                    FreeCase{0.1 + 0.2, " .3 "},
                    // The range of fixed notation is 1E-15 .. 1E+15.
                    FreeCase{1e15, " 1000000000000000 "}, FreeCase{1e-15, " .000000000000001 "},
                    FreeCase{1e20, " 1E+20 "}, FreeCase{2.5e-16, " 2.5E-16 "},
                    FreeCase{-1.5e15, "-1.5E+15 "}, FreeCase{1e300, " 1E+300 "},
                    FreeCase{1234567890123456789.0, " 1.23456789012346E+18 "},
                    FreeCase{1234567890123.125, " 1234567890123.13 "},
                    FreeCase{999999999999999.5, " 1000000000000000 "},
                    FreeCase{9999999999999995e-30, " .00000000000001 "},
                    // Values whose 16th and 17th digits, correctly rounded to 17, are "50":
                    // only their exact digits (Python's Decimal of the double) decide the
                    // 15th, ...749965... down and ...450005... up.
                    FreeCase{0.9822753491023275, " .982275349102327 "},
                    FreeCase{91.88988877190765, " 91.8898887719076 "},
                    FreeCase{0.02784611126014935, " .0278461112601493 "},
                    FreeCase{5.742235238744545, " 5.74223523874455 "},
                    FreeCase{10.09620234504305, " 10.0962023450431 "},
                    FreeCase{-1440.792144888245, "-1440.79214488825 "}));

TEST(FormatFree, TrimmedFormHasNoTrailingBlank) {
  EXPECT_EQ(format_free_trimmed(-2.5), "-2.5");
  EXPECT_EQ(format_free_trimmed(10), " 10");
}

TEST(FormatTextField, CutsOrPadsToTheWidth) {
  struct {
    const char* text;
    int width;
    const char* want;
  } cases[] = {{"M2", 6, "M2    "},
               {"Lmbda2", 6, "Lmbda2"},
               {"ENGLISH", 3, "ENG"},
               {"", 2, "  "},
               {"AB", 0, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(format_text_field(c.text, c.width), c.want) << "\"" << c.text << "\" " << c.width;
}

}  // namespace

// format_using's quicker integer rounding against the general way by the value's decimal
// digits: random values over sixteen decades in templates of 0 to 6 decimals, decimal ties
// that the 15-digit form makes exact (123.45 to one place), halves a double holds exactly
// (0.125 to two places), and the neighbours of every power of ten and of 0.95, 9.95 ...
// where the digits carry into a new place.
TEST(FormatUsing, QuickRoundingGivesTheSameTextAsTheDecimalDigits) {
  const std::vector<std::string> templates = {"#",        "###",        "####.#", "##.##",
                                              "#.###",    "######.###", ".####",  "##.#####",
                                              "#.######", "####.# FT"};
  std::vector<double> values;
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> decade(-6.0, 10.0);
  for (int i = 0; i < 200000; ++i) values.push_back(std::pow(10.0, decade(random)));
  for (int whole = 0; whole < 2000; ++whole)
    for (const char* tail : {"5", "05", "005", "0005", "25", "125", "375", "45", "995"}) {
      const std::string text = std::to_string(whole) + "." + tail;
      values.push_back(std::strtod(text.c_str(), nullptr));
    }
  for (int k = -6; k <= 10; ++k) {
    const double p = std::pow(10.0, k);
    for (double v : {p, 0.95 * p, 0.995 * p, 0.9999999999999995 * p, 0.99999999999999995 * p}) {
      double below = v, above = v;
      for (int step = 0; step < 4; ++step) {
        values.push_back(below);
        values.push_back(above);
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e300);
      }
    }
  }
  int compared = 0;
  for (double v : values)
    for (double signed_value : {v, -v})
      for (const std::string& t : templates) {
        ASSERT_EQ(format_using(signed_value, t), format_using_by_decimal_digits(signed_value, t))
            << std::hexfloat << signed_value << " in " << t;
        ++compared;
      }
  EXPECT_GT(compared, 4000000);
}
