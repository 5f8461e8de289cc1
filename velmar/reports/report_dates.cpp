/*
 * Turns dates into report text, either a cursor's date opening a new line or a bare mark such as
 * 03/07.
 */
#include "velmar/reports/report_dates.h"

void print_cursor_date(const ReportOutput& out, const DateCursor& cursor) {
  output_line_start(out, cursor_date_text(cursor));
}

std::string month_day_text(int month, int day) {
  return two_digit_text(month) + "/" + two_digit_text(day);
}
