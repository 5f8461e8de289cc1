/*
 * Prints a failure's code and location as one console line, moving to the next zone between items
 * and omitting the detail.
 */
#include "common/failure_line.h"

#include "common/number_format.h"

void print_failure_line(Console& console, const Failure& failure) {
  console_print(console, "ERROR #");
  console_next_zone(console);
  console_print(console, format_free(failure.code));
  console_next_zone(console);
  console_print(console, " AT LINE ");
  console_next_zone(console);
  console_print(console, format_free(failure.location));
  console_newline(console);
}
