// The heading and the console set-up shared by every velmar screen.
#include "velmar/velmar_state.h"

#include "common/screen.h"

void show_title_line(Velmar& velmar) {
  Console& console = velmar.console;
  console_clear(console);
  console_locate(console, 1, 20);
  console_print(console, "TIDE PREDICTION PROGRAM");
  console_next_zone(console);  // column 57
  console_print(console, velmar.tables.today_text);
  console_newline(console);
  console_newline(console);  // row 2 stays empty
}

void velmar_console_setup(Velmar& velmar) {
  // Yellow characters on blue, blue border. The screen is always 80 x 25 and row 25 is free
  // for the program (no function-key legend), so nothing else needs setting here.
  console_set_colours(velmar.console, pc_colour::yellow, pc_colour::blue, pc_colour::blue);
}
