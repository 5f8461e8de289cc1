// The start-up and notice screens of velmar as the user sees them: 25 rows of UTF-8 text,
// trailing blanks removed, for comparing whole screens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace first_screens {

// Appends the whole string on each pass because a box-drawing character such as "═" takes three
// bytes in UTF-8, so the std::string(count, char) constructor can't repeat it. A count of zero or
// less gives an empty string.
inline std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The position in the vector is the screen row, so the empty strings hold places: the eleven after
// the version line keep the disclaimer on rows 22 and 23 and the key hint on row 25. Adding or
// dropping one shifts everything below it.
inline std::vector<std::string> startup_rows() {
  // Four blanks, a border, 70 columns and a border make 76 columns, though 80 bytes; widths here
  // must be counted in characters, not with size(). The inner blanks stay because the right border
  // ends the row.
  const std::string side = "    ║" + std::string(70, ' ') + "║";
  return {
      "    ╔" + repeated("═", 70) + "╗",
      side,
      "    ║      ██    ██  ████████  ██        ██▄  ▄██    ▄██▄    ███████▄      ║",
      "    ║      ██    ██  ██        ██        ███▄▄███   ██▀▀██   ██    ██      ║",
      "    ║      ▀██  ██▀  ██████    ██        ██ ▀▀ ██  ██    ██  ███████▀      ║",
      "    ║       ▀████▀   ██        ██        ██    ██  ████████  ██  ▀█▄       ║",
      "    ║         ▀▀     ████████  ████████  ██    ██  ██    ██  ██    ██      ║",
      side,
      "    ╚" + repeated("═", 70) + "╝",
      "                               Version 1.5",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "     The author assumes no responsibility for the accuracy of the program",
      "     or its predictions.",
      "",
      "                           HIT ANY KEY TO CONTINUE.",
  };
}

// Text rows carry no trailing blanks, and the six empty strings after the attribution bring the
// key hint to row 25, as on the start-up screen.
inline std::vector<std::string> notice_rows() {
  return {
      "",
      "                                  NOTICE",
      "",
      "",
      "",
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
      "",
      "",
      "",
      "",
      "",
      "",
      "                           HIT ANY KEY TO CONTINUE.",
  };
}

}  // namespace first_screens
