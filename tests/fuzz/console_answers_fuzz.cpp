// Fuzz target: the console answer rules and the line read under them. A typed line is
// refused or read exactly as a second reading of it says: a number by strtod when the line
// is one decimal number, a text item by the quote and comma rules. The same bytes typed as
// keys into ask_number and ask_text end only when the keys run out.
#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "common/console.h"
#include "fuzz_check.h"

namespace {

std::string trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

void check_number(const std::string& line) {
  const std::optional<double> got = answer_number(line);
  const std::string text = trimmed(line);
  if (text.empty()) {
    FUZZ_REQUIRE(got && *got == 0, line);
    return;
  }
  static const std::regex decimal(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([EeDd][+-]?[0-9]+)?)");
  if (text.size() > 2000 || !std::regex_match(text, decimal)) {
    if (text.size() <= 2000) FUZZ_REQUIRE(!got, line);
    return;
  }
  std::string c_text = text;
  for (char& c : c_text) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  const double want = std::strtod(c_text.c_str(), nullptr);
  if (std::isinf(want)) {
    FUZZ_REQUIRE(!got, line);
    return;
  }
  FUZZ_REQUIRE(got.has_value(), line);
  FUZZ_REQUIRE(*got == want || (std::fabs(want) < DBL_MIN && *got == 0), line);
}

void check_text(const std::string& line) {
  const std::optional<std::string> got = answer_text_item(line);
  bool quoted = false;
  bool comma = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) comma = true;
  }
  if (comma) {
    FUZZ_REQUIRE(!got, line);
    return;
  }
  const std::string text = trimmed(line);
  if (text.empty() || text.front() != '"') {
    FUZZ_REQUIRE(got && *got == text, line);
    return;
  }
  const std::size_t close = text.find('"', 1);
  if (close == std::string::npos) {
    FUZZ_REQUIRE(got && *got == text.substr(1), line);
  } else if (close + 1 == text.size()) {
    FUZZ_REQUIRE(got && *got == text.substr(1, close - 1), line);
  } else {
    // Text after the closing quote: refused rather than silently dropped.
    FUZZ_REQUIRE(!got, line);
  }
}

// The bytes as keys: a 0 byte and the next one make an extended key.
void check_dialogue(const std::string& bytes) {
  std::size_t next = 0;
  Console console;
  console.io.wait_key = [&]() -> Key {
    if (next >= bytes.size()) throw InputEnded();
    const auto byte = static_cast<uint8_t>(bytes[next++]);
    if (byte != 0) return Key{byte, false};
    if (next >= bytes.size()) throw InputEnded();
    return Key{static_cast<uint8_t>(bytes[next++]), true};
  };
  const AskStyle styles[] = {{}, {true, AnswerEnd::stay_on_line}};
  try {
    for (int turn = 0;; ++turn) {
      const AskStyle& style = styles[turn % 2];
      if (turn % 3 == 0) {
        const double value = ask_number(console, "AMPLITUDE = ", style);
        FUZZ_REQUIRE(std::isfinite(value), bytes);
      } else {
        const std::string answer = ask_text(console, "DATA FILE NAME = ", style);
        FUZZ_REQUIRE(answer.size() <= 255, bytes);
      }
      FUZZ_REQUIRE(screen_cursor_row(console.screen) >= 1 &&
                       screen_cursor_row(console.screen) <= screen_rows,
                   bytes);
    }
  } catch (const InputEnded&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_number(bytes);
  check_text(bytes);
  if (size <= 4096) check_dialogue(bytes);
  return 0;
}
