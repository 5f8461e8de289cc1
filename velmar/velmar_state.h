// The program-wide records of velmar: start-up tables, the case settings, the loaded
// station and the harmonic records of the case, with the console and the printer.
#pragma once

#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/printer.h"
#include "harmonic/astro_elements.h"
#include "harmonic/constituent_factors.h"
#include "harmonic/tide_evaluation.h"
#include "prediction/extreme_search.h"
#include "prediction/station_data.h"
#include "velmar/calendar.h"

struct StartupTables {
  std::string today_text;  // "YYYY-MM-DD", the system date at start-up
  double extreme_search_step = extreme_search_step_hours;  // hours
};

struct CaseSettings {
  std::string start_date_text, end_date_text;  // as typed
  // The starting date as read: its day number (00:00), year, month (in 1..12), day and
  // leap flag.
  ParsedDate start_date;
  double end_day_number = 0;  // day number of 00:00 of the day after the ending date
  int16_t interval_hours = 0;
  double middle_day_number = 0;
  int16_t show_factors = 0;
  int16_t print_factors = 0;
  std::string answer;
};

// Report state shared by the four reports.
struct ReportState {
  int16_t print_report = 0;
  int16_t quit_report = 0;
};

struct Velmar {
  Console& console;
  Printer& printer;
  StartupTables tables;
  CaseSettings settings;
  StationData station;
  AstroElements elements;
  ConstituentFactors factors;
  PredictionTerms terms;
  DateCursor cursor;
  ReportState report;
};

// Writes the heading of every velmar screen: clears the screen, "TIDE PREDICTION PROGRAM"
// at row 1 column 20, today_text in the next print zone (column 57), an empty row 2; the
// cursor at row 3, column 1.
void show_title_line(Velmar& velmar);
// Console set-up of velmar: yellow on blue, blue border.
void velmar_console_setup(Velmar& velmar);
