// The heading and the console set-up shared by every velmar screen.
#include "velmar/velmar_state.h"

#include "common/screen.h"
#include "velmar/reports/report_heading.h"

void show_title_line(Velmar& velmar) {
  write_title_line(screen_output(velmar), velmar, PrintedTitle::as_on_screen);
}

void velmar_console_setup(Velmar& velmar) {
  // Yellow characters on blue, blue border. The screen is always 80 x 25 and row 25 is free
  // for the program (no function-key legend), so nothing else needs setting here.
  console_set_colours(velmar.console, pc_colour::yellow, pc_colour::blue, pc_colour::blue);
}
