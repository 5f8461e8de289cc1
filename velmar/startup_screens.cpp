/*
 * Draws two full-screen pages at fixed rows and columns, each ending in a wait for a key. The
 * start-up page sets the colours, clears, then draws the frame, the banner, the version and the
 * disclaimer. The notice page sets no colours of its own, so it is drawn in those already in
 * force. Texts are held in arrays and the row of each comes from its index, so adding an entry
 * needs a free row below.
 */
#include "velmar/startup_screens.h"

#include <array>
#include <string>
#include <string_view>

#include "common/cp437.h"
#include "common/screen.h"
#include "common/version.h"
#include "velmar/hit_any_key.h"

namespace {
// These are code page 437 bytes and go to the console as they are, while the banner is UTF-8 and
// has to be converted first.
constexpr uint8_t frame_top_left = 201;      // ╔
constexpr uint8_t frame_top_right = 187;     // ╗
constexpr uint8_t frame_bottom_left = 200;   // ╚
constexpr uint8_t frame_bottom_right = 188;  // ╝
constexpr uint8_t frame_horizontal = 205;    // ═
constexpr uint8_t frame_vertical = 186;      // ║

// The inside of the frame is rows 2 to 8 and columns 6 to 75; the banner constants below must keep
// within it.
constexpr int frame_first_row = 1;
constexpr int frame_last_row = 9;
constexpr int frame_left_column = 5;
constexpr int frame_right_column = 76;

// Five banner rows fill rows 3 to 7, leaving one empty row above and below inside the frame, and
// columns 12 to 69 leave six blanks on either side.
constexpr int banner_first_row = 3;
constexpr int banner_column = 12;

// VELMAR in full blocks (█ 219), lower halves (▄ 220) and upper halves (▀ 223): each
// letter eight columns wide with two blanks between letters, columns 12 to 69.
constexpr std::array<std::string_view, 5> banner_rows = {
    "██    ██  ████████  ██        ██▄  ▄██    ▄██▄    ███████▄",
    "██    ██  ██        ██        ███▄▄███   ██▀▀██   ██    ██",
    "▀██  ██▀  ██████    ██        ██ ▀▀ ██  ██    ██  ███████▀",
    " ▀████▀   ██        ██        ██    ██  ████████  ██  ▀█▄",
    "   ▀▀     ████████  ████████  ██    ██  ██    ██  ██    ██",
};

// The four leading blanks add to version_indent: 27 + 4 = 31 blanks, so the word itself starts at
// column 32.
constexpr std::string_view version_word = "    Version ";
constexpr int version_row = 10;
constexpr int version_indent = 27;

constexpr std::array<std::string_view, 2> disclaimer_rows = {
    "The author assumes no responsibility for the accuracy of the program",
    "or its predictions.",
};
// The two lines take rows 22 and 23, and five blanks of indent start the text at column 6.
constexpr int disclaimer_first_row = 22;
constexpr int disclaimer_indent = 5;

constexpr int hit_any_key_column = 28;

constexpr int notice_title_row = 2;
constexpr int notice_title_column = 35;
constexpr int notice_first_text_row = 6;
// The notice as its rows 6 to 18; an empty entry is an empty row.
constexpr std::array<std::string_view, 13> notice_rows = {
    "The predicted tidal heights should be considered those expected under average",
    "weather conditions. The mariner should be cautioned that during times when",
    "weather conditions differ from what is considered average for the area,",
    "corresponding differences between predicted levels and those actually observed",
    "will be noted. Generally, prolonged onshore winds or a low barometric pressure",
    "can produce higher levels than predicted, while the opposite can result in",
    "lower levels than those predicted.",
    "",
    "During times of storm surges or when extreme weather conditions are imminent,",
    "it would be prudent for the mariner to keep closely advised by local weather",
    "forecasts as they relate to the effects upon the tide levels.",
    "",
    "                                             (From the NOS Tide Tables)",
};

void draw_frame(Console& console) {
  // Columns strictly between the two sides: 76 - 5 - 1 = 70. With both corners, the top and bottom
  // lines are 72 characters wide.
  const int inner_width = frame_right_column - frame_left_column - 1;
  std::string horizontal(static_cast<std::size_t>(inner_width),
                         static_cast<char>(frame_horizontal));
  console_locate(console, frame_first_row, frame_left_column);
  // The corner is cast to char because a uint8_t cannot be joined to a std::string with +.
  console_print(
      console, static_cast<char>(frame_top_left) + horizontal + static_cast<char>(frame_top_right));
  // Runs over rows 2 to 8 only, so the corners on rows 1 and 9 are not overwritten.
  for (int row = frame_first_row + 1; row < frame_last_row; ++row) {
    console_locate(console, row, frame_left_column);
    console_print(console, std::string(1, static_cast<char>(frame_vertical)));
    console_locate(console, row, frame_right_column);
    console_print(console, std::string(1, static_cast<char>(frame_vertical)));
  }
  console_locate(console, frame_last_row, frame_left_column);
  console_print(console, static_cast<char>(frame_bottom_left) + horizontal +
                             static_cast<char>(frame_bottom_right));
}

}  // namespace

void show_startup_screen(Console& console) {
  // Set before the clear, so that everything this screen draws comes after the colour change.
  console_set_colours(console, pc_colour::yellow, pc_colour::blue, pc_colour::blue);
  console_clear(console);
  draw_frame(console);
  for (std::size_t i = 0; i < banner_rows.size(); ++i) {
    console_locate(console, banner_first_row + static_cast<int>(i), banner_column);
    // Each block character takes three bytes in UTF-8 but one in code page 437. Without the
    // conversion a row would send more bytes than it has columns and lose its alignment.
    console_print(console, utf8_to_cp437(banner_rows[i]));
  }
  console_locate(console, version_row, 1);
  console_print_line(console, std::string(version_indent, ' ') + std::string(version_word) +
                                  std::string(program_version));
  // Each line is placed explicitly, so its row does not depend on where the previous line end left
  // the cursor.
  for (std::size_t i = 0; i < disclaimer_rows.size(); ++i) {
    console_locate(console, disclaimer_first_row + static_cast<int>(i), 1);
    console_print_line(console,
                       std::string(disclaimer_indent, ' ') + std::string(disclaimer_rows[i]));
  }
  hit_any_key_to_continue(console, hit_any_key_column, Scrollback::off);
}

void show_notice_screen(Console& console) {
  console_clear(console);
  console_locate(console, notice_title_row, notice_title_column);
  console_print(console, "NOTICE");
  for (std::size_t i = 0; i < notice_rows.size(); ++i) {
    console_locate(console, notice_first_text_row + static_cast<int>(i), 1);
    // The notice is plain ASCII, which is the same in code page 437, so it needs no conversion; an
    // entry with other characters would need utf8_to_cp437.
    console_print_line(console, notice_rows[i]);
  }
  hit_any_key_to_continue(console, hit_any_key_column, Scrollback::off);
}
