// The location numbers that a failure report prints after " AT LINE ": one number per step
// that can fail, for both programs, kept in this one table.
#pragma once

// Numbers are grouped by program and subsystem; gaps leave room for new steps.
// A number identifies a step for the user and the developers: never reuse one.
namespace location {
// Shared layers (common/)
inline constexpr int printer_open = 10;   // opening the printer at first use
inline constexpr int printer_write = 11;  // writing or flushing the printer stream

// velmar driver (velmar/)
inline constexpr int startup = 100;
inline constexpr int station_list_read = 110;
inline constexpr int station_lookup_list = 111;  // the list read for a name that names no file
inline constexpr int station_file_open = 120;
inline constexpr int station_file_read = 121;
inline constexpr int start_date = 130;
inline constexpr int end_date = 131;
inline constexpr int interval_hours = 132;
inline constexpr int date_cursor = 133;  // the reports' running date moving on a day
inline constexpr int case_form_feed = 140;

// Harmonic engine screens (velmar/)
inline constexpr int element_display = 200;
inline constexpr int element_print = 201;
inline constexpr int factor_report = 210;
inline constexpr int factor_print = 211;
inline constexpr int prediction_range = 220;  // the station's values pass the range of a number

// velmar reports (velmar/reports/)
inline constexpr int report_extremes = 300;
inline constexpr int report_hourly = 310;
inline constexpr int report_plot = 320;
inline constexpr int plot_axis = 321;
inline constexpr int report_given_times = 330;
inline constexpr int given_time_date = 331;

// velcon (velcon/)
inline constexpr int velcon_startup = 400;
inline constexpr int station_editor = 410;
inline constexpr int data_file_name = 420;
inline constexpr int harmonic_create_file = 430;
inline constexpr int harmonic_append_list = 431;
inline constexpr int harmonic_write_file = 432;
inline constexpr int inference = 440;
inline constexpr int differences_list = 450;
inline constexpr int reference_file_open = 451;
inline constexpr int reference_file_read = 452;
inline constexpr int differences_arithmetic = 453;
inline constexpr int differences_append_list = 454;
inline constexpr int differences_create_file = 455;
inline constexpr int differences_write_file = 456;
inline constexpr int reference_lookup_list = 457;  // the list read for a name that names no file
inline constexpr int mean_level_correction = 460;

// velimport (tools/velimport/)
inline constexpr int import_list_read = 500;
inline constexpr int import_write_file = 501;
inline constexpr int import_append_list = 502;

// veltide (tools/veltide/)
inline constexpr int veltide_station_read = 600;

// velfit (tools/velfit/)
inline constexpr int velfit_store_file = 700;
inline constexpr int velfit_store_list = 701;
}  // namespace location
