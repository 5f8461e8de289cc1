// Tests of the compact kept rows: every kind of row comes back cell for cell as it was
// kept (characters with and without a four-bit code, repeats longer than one count,
// colour runs, a full row), and the rows kept beyond the limit are the newest, in order,
// across the chunks they fill.
#include "common/kept_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ScreenRow row_of(const std::string& text, uint8_t foreground = 7, uint8_t background = 0) {
  ScreenRow row;
  row.fill(ScreenCell{' ', foreground, background});
  for (std::size_t i = 0; i < text.size() && i < row.size(); ++i)
    row[i].ch = static_cast<uint8_t>(text[i]);
  return row;
}

void expect_same(const ScreenRow& kept, const ScreenRow& expected, const std::string& name) {
  for (std::size_t column = 0; column < expected.size(); ++column) {
    EXPECT_EQ(kept[column].ch, expected[column].ch) << name << ", column " << column + 1;
    EXPECT_EQ(kept[column].foreground, expected[column].foreground)
        << name << ", column " << column + 1;
    EXPECT_EQ(kept[column].background, expected[column].background)
        << name << ", column " << column + 1;
  }
}

// Run with the processor's vector packing and without it.
class KeptRowsPacking : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { use_portable_row_packing(GetParam()); }
  void TearDown() override { use_portable_row_packing(false); }
};

TEST_P(KeptRowsPacking, EveryKindOfRowComesBackAsKept) {
  std::vector<std::pair<std::string, ScreenRow>> cases = {
      {"blank row", row_of("")},
      {"hourly heights",
       row_of("1993/09/04     00:23   1.7     06:36   9.8     12:25   3.7     18:26  10.9")},
      {"letters and a question", row_of("PRINT PLOT OF HEIGHTS (Y/N) ?  Y")},
      {"blank row in other colours", row_of("", 14, 1)},
      {"two of a digit, then three, then 40", row_of("11 222 " + std::string(40, '7') + "x")},
      {"a repeat of exactly 17 and of 33",
       row_of(std::string(17, '-') + "." + std::string(33, ':'))},
      {"80 characters, none blank", row_of(std::string(80, '\xC4'))},
      {"80 digits, an odd count of codes",
       row_of("0123456789012345678901234567890123456789012345678901234567890123456789012345678Z")},
      {"a character repeated across a block of 16 columns",
       row_of("12345678901234" + std::string(20, 'x') + "yy")},
      {"blanks inside and a last blank column",
       row_of(std::string("\xB3") + std::string(78, ' ') + "\xB3")},
  };
  // Every byte, in three rows of 80 (bytes 0..239) and one of the rest.
  for (int first = 0; first < 256; first += 80) {
    std::string bytes;
    for (int b = first; b < first + 80 && b < 256; ++b) bytes += static_cast<char>(b);
    cases.push_back({"bytes from " + std::to_string(first), row_of(bytes)});
  }
  // Colour runs: a highlighted word, and every cell a colour of its own.
  ScreenRow highlighted = row_of("  STATION   SEATTLE.TID", 7, 0);
  for (std::size_t i = 12; i < 23; ++i) highlighted[i] = ScreenCell{highlighted[i].ch, 14, 1};
  cases.push_back({"a highlighted word", highlighted});
  ScreenRow striped = row_of("stripes");
  for (std::size_t i = 0; i < striped.size(); ++i)
    striped[i].foreground = static_cast<uint8_t>(i % 16),
    striped[i].background = static_cast<uint8_t>(i % 7);
  cases.push_back({"every cell its own colours", striped});

  KeptRows kept;
  for (const auto& [name, row] : cases) keep_row(kept, row);
  ASSERT_EQ(kept.count, cases.size());
  // Read in reverse too, so that no row depends on the one read before.
  for (std::size_t i = cases.size(); i-- > 0;)
    expect_same(kept_row(kept, i), cases[i].second, cases[i].first);
}

INSTANTIATE_TEST_SUITE_P(BothWays, KeptRowsPacking, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "Portable" : "Vector");
                         });

TEST(KeptRows, BeyondTheLimitTheNewestAreKeptInOrder) {
  KeptRows kept;
  const std::size_t total = kept_rows_limit + 2500;  // several chunks dropped
  for (std::size_t n = 0; n < total; ++n) keep_row(kept, row_of("ROW " + std::to_string(n)));
  ASSERT_EQ(kept.count, kept_rows_limit);
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{1023}, std::size_t{1024},
                        kept_rows_limit / 2, kept_rows_limit - 1})
    expect_same(kept_row(kept, i), row_of("ROW " + std::to_string(total - kept_rows_limit + i)),
                "kept row " + std::to_string(i));
  clear_kept_rows(kept);
  EXPECT_EQ(kept.count, 0u);
  keep_row(kept, row_of("AFTER THE CLEAR"));
  ASSERT_EQ(kept.count, 1u);
  expect_same(kept_row(kept, 0), row_of("AFTER THE CLEAR"), "first row after a clear");
}

}  // namespace
