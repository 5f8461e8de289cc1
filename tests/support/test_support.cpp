/*
 * Feeds scripted keys to a console, compares screens row by row, and gives tests temporary
 * directories and byte-exact file access. Typed text goes into a ScriptedKeys queue, from which
 * the console built on it takes its keys; the resulting screen is turned into rows of text and
 * checked against the expected ones. Screen mismatches are reported as test failures together with
 * a numbered dump, while file helpers that cannot do their work throw or return a marker value. A
 * scratch directory becomes the current directory of the process, so relative file names in a test
 * resolve there until it is destroyed.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/cp437.h"

// Each char goes through uint8_t, so that bytes above 127, such as the degree sign \xF8, do not
// turn negative.
void type_text(ScriptedKeys& script, std::string_view text) {
  for (char c : text) script.keys.push_back(Key{static_cast<uint8_t>(c), false});
}

// Code 13 is the Enter key.
void type_line(ScriptedKeys& script, std::string_view text) {
  type_text(script, text);
  script.keys.push_back(Key{13, false});
}

Key extended_key(uint8_t scan_code) { return Key{scan_code, true}; }

// The three functions hold a reference to `script`, so it must outlive the console. A test can
// therefore add keys or read the count of shows after the console is built.
Console scripted_console(ScriptedKeys& script) {
  Console console;
  console.io.wait_key = [&script]() -> Key {
    // Throwing when the script runs dry ends a program that asks for more keys than expected,
    // instead of leaving the test waiting.
    if (script.keys.empty()) throw InputEnded();
    Key key = script.keys.front();
    script.keys.pop_front();
    return key;
  };
  // Polls have a queue of their own, apart from the awaited keys. An entry may itself be empty,
  // which lets a script place a "no key yet" before a key; once the queue is used up, no key is
  // pending.
  console.io.poll_key = [&script]() -> std::optional<Key> {
    if (script.polls.empty()) return std::nullopt;
    std::optional<Key> key = script.polls.front();
    script.polls.pop_front();
    return key;
  };
  console.io.show = [&script](const Screen&, bool) { ++script.shows; };
  return console;
}

std::vector<std::string> screen_text_rows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen_rows; ++row) rows.push_back(screen_row_text(screen, row));
  return rows;
}

std::vector<std::string> shown_text_rows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen_rows; ++row) rows.push_back(screen_shown_row_text(screen, row));
  return rows;
}

// `first` counts from 0, and at least screen_rows - 1 rows must follow from there, as the range is
// not checked.
std::vector<std::string> rows_shown_from(const std::vector<std::string>& all, std::size_t first) {
  const auto begin = all.begin() + static_cast<long>(first);
  return std::vector<std::string>(begin, begin + (screen_rows - 1));
}

std::string screen_row_full(const Screen& screen, int row) {
  return cp437_to_utf8(screen_row_bytes(screen, row));
}

std::string numbered_rows(const std::vector<std::string>& rows) {
  std::ostringstream out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << (i + 1 < 10 ? " " : "") << i + 1 << "|" << rows[i] << "\n";
  }
  return out.str();
}

std::string screen_dump(const Screen& screen) { return numbered_rows(screen_text_rows(screen)); }

void expect_screen_rows(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  // Stands in for a row that one side lacks. It is declared outside the loop because the row
  // references may bind to it. An extra row that is empty therefore counts as equal.
  const std::string none;
  bool differs = false;
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    const std::string& got_row = i < got.size() ? got[i] : none;
    const std::string& want_row = i < want.size() ? want[i] : none;
    if (got_row == want_row) continue;
    differs = true;
    ADD_FAILURE() << "row " << i + 1 << "\n want: \"" << want_row << "\"\n  got: \"" << got_row
                  << "\"";
  }
  // The whole screen is printed once after all rows, so several mismatches do not repeat it.
  if (differs) ADD_FAILURE() << "the screen:\n" << numbered_rows(got);
}

void expect_screen_rows(const Screen& screen, const std::vector<std::string>& want) {
  expect_screen_rows(screen_text_rows(screen), want);
}

// Checks only the rows named in the map, counted from 1. A row number outside the screen is
// compared as "(no row)", not used as an index.
void expect_rows_at(const std::vector<std::string>& got, const std::map<int, std::string>& want) {
  bool differs = false;
  for (const auto& [row, text] : want) {
    const bool on_screen = row >= 1 && row <= static_cast<int>(got.size());
    const std::string got_row = on_screen ? got[static_cast<std::size_t>(row - 1)] : "(no row)";
    if (got_row == text) continue;
    differs = true;
    ADD_FAILURE() << "row " << row << "\n want: \"" << text << "\"\n  got: \"" << got_row << "\"";
  }
  if (differs) ADD_FAILURE() << "the screen:\n" << numbered_rows(got);
}

void expect_cursor(const Screen& screen, Cursor want) {
  EXPECT_EQ(screen_cursor_row(screen), want.row) << screen_dump(screen);
  EXPECT_EQ(screen_cursor_column(screen), want.column) << screen_dump(screen);
}

ScratchDirectory::ScratchDirectory() {
  // Kept before the change of directory, so that the destructor can go back to it.
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "velmar-test-XXXXXX").string();
  // mkdtemp() writes the name it made over the X characters, so `pattern` holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  // With an error_code these calls report errors instead of throwing, as a destructor must not
  // throw. The process leaves the directory before it is removed.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> directory_names(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator has no set order, so the names are sorted to make comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path fixture_path(std::string_view relative) {
  return std::filesystem::path(VELMAR_FIXTURES) / relative;
}

bool under_continuous_integration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

// The input must have bare LF line ends; a "\r\n" already there would become "\r\r\n".
std::string crlf(std::string_view text_with_lf) {
  std::string out;
  for (char c : text_with_lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string bytes_in_fifo(const std::filesystem::path& path) {
  // O_NONBLOCK lets the open return even if nothing has the pipe open for writing. The loop then
  // ends at the first read that gives no bytes, whether the pipe is merely empty or has no writer.
  // What is read is gone from the pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return "(cannot open)";
  std::string bytes;
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

// Returns the device name that losetup prints, without its newline, or an empty string if the
// command fails to start or prints nothing. The device stays attached after the return, so the
// caller has to detach it.
std::string attach_loop_device(const std::filesystem::path& backing) {
  std::string device;
  FILE* found =
      ::popen(("losetup --find --show " + backing.string() + " 2>/dev/null").c_str(), "r");
  if (found == nullptr) return device;
  char line[256] = {};
  if (std::fgets(line, sizeof line, found) != nullptr) device = line;
  ::pclose(found);
  while (!device.empty() && device.back() == '\n') device.pop_back();
  return device;
}
