// The dates in the reports' lines: the date line of the cursor and the plot's "MM/DD" marks.
#pragma once

#include <string>

#include "velmar/calendar.h"
#include "velmar/reports/report_output.h"

// A line end, then the cursor's date as YYYY/MM/DD (year in "####"), with no line end
// after it: the start of a date line.
void print_cursor_date(const ReportOutput& out, const DateCursor& cursor);

// A date's "MM/DD" mark: month and day as two digits each.
std::string month_day_text(int month, int day);
