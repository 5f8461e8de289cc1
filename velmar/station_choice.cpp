#include "velmar/station_choice.h"

#include <optional>

#include "common/console.h"
#include "common/locations.h"
#include "prediction/station_data.h"
#include "prediction/station_lookup.h"
#include "stationfiles/station_list_screen.h"

namespace {

constexpr std::string_view data_file_name_prompt = "DATA FILE NAME = ";

void blank_row(Console& console, int row) {
  console_locate(console, row, 1);
  console_print(console, std::string(screen_columns, ' '));
  console_locate(console, row, 1);
}

// Rows taken by a prompt and its echoed answer, starting at column 1: 80 characters and the
// line end make one row.
int rows_taken(std::size_t characters) {
  if (characters == 0) return 1;
  return static_cast<int>((characters + screen_columns - 1) / screen_columns);
}

struct NameAnswer {
  std::string name;
  int prompt_row = 0;  // row R of the prompt, after any scrolling the answer caused
};

// "DATA FILE NAME = " and its answer. The rules are those of every text answer (a comma
// outside quotes is refused with "?Redo from start"); the prompt is read here rather than
// through ask_text so that the row of the prompt is known even when the answer scrolled the
// screen or ran over into the next row.
NameAnswer ask_data_file_name(Console& console) {
  for (;;) {
    console_print(console, data_file_name_prompt);
    // A list longer than the screen has scrolled its first rows off: the review keys look
    // back at them while the name is asked for, also halfway through typing it.
    const std::string line = console_read_line(console, AnswerEnd::next_row, Scrollback::on);
    const int rows = rows_taken(data_file_name_prompt.size() + line.size());
    std::optional<std::string> item = answer_text_item(line);
    if (item) return {*item, screen_cursor_row(console.screen) - rows};
    console_print_line(console, "?Redo from start");
  }
}

enum class Choice { loaded, retype, restart };

Choice try_station(Velmar& velmar, const NameAnswer& answer);

// An answer that opens no file: the one data file it names without its extension is
// loaded; a name that both a tide and a current file have, or a part of listed station
// names, shows those below the answer and asks again under them; anything else is not
// found. The answer stays on its row while the rows below it are shown.
Choice answer_naming_no_file(Velmar& velmar, const NameAnswer& answer, int message_row) {
  Console& console = velmar.console;
  const StationLookup lookup = look_up_station(answer.name, location::station_lookup_list);
  switch (lookup.outcome) {
    case StationAnswer::one_file:
      return try_station(velmar, {lookup.file_names.front(), answer.prompt_row});
    case StationAnswer::both_files:
    case StationAnswer::listed_names:
      console_locate(console, message_row, 1);
      show_station_rows(console,
                        lookup.outcome == StationAnswer::both_files ? both_data_files_message
                                                                    : listed_names_message,
                        shown_station_rows(lookup));
      return Choice::retype;
    case StationAnswer::no_match:
      break;
  }
  // The refused answer is wiped from its rows so that the next answer is not read against
  // the remains of the old one; the message goes to the row below the prompt, where it
  // stays while the name is typed again.
  for (int row = answer.prompt_row; row < message_row; ++row) blank_row(console, row);
  console_locate(console, answer.prompt_row + 1, 1);
  console_print(console, file_not_found_message);
  if (!lookup.list_found) console_print(console, no_station_list_hint);
  console_locate(console, answer.prompt_row, 1);
  return Choice::retype;
}

// Loads the named file into velmar.station, or says at the row below the answer why not.
Choice try_station(Velmar& velmar, const NameAnswer& answer) {
  Console& console = velmar.console;
  StationData& station = velmar.station;
  station.data_file_name = answer.name;
  const int message_row = screen_cursor_row(console.screen);

  const LoadedStationData loaded = load_station(answer.name, location::station_file_read);
  switch (loaded.outcome) {
    case StationLoad::cannot_open:
      return answer_naming_no_file(velmar, answer, message_row);
    case StationLoad::too_short:
      // The station loaded before stays as it is but for this mark; the choice restarts.
      station.file_too_short = 1;
      console_locate(console, message_row, 1);
      console_print_line(console, file_too_short_message);
      console_wait_any_key(console);
      return Choice::restart;
    case StationLoad::invalid_kind:
      // No report could word the offers or the values of a station that is neither a tide
      // nor a current station: the file is refused like one that is too short, with a
      // message of its own, and the choice starts again from the list.
      station.file_too_short = 0;
      console_locate(console, message_row, 1);
      console_print_line(console, bad_station_kind_message);
      console_wait_any_key(console);
      return Choice::restart;
    case StationLoad::loaded:
      break;
  }
  station = loaded.station;
  return Choice::loaded;
}

}  // namespace

void show_station_list(Velmar& velmar) {
  Console& console = velmar.console;
  show_title_line(velmar);
  console_print_line(console, "TIDAL CONSTANTS HAVE BEEN STORED FOR THE FOLLOWING CASES:");
  console_newline(console);
  console_print(console, "STATION");
  console_move_to_column(console, 64);
  console_print_line(console, "DATA FILE NAME");
  console_newline(console);

  // A missing list has no empty row under its message.
  if (show_station_list_rows(console, location::station_list_read)) console_newline(console);
}

void choose_station(Velmar& velmar) {
  for (;;) {
    show_station_list(velmar);
    Choice choice = Choice::retype;
    while (choice == Choice::retype) {
      choice = try_station(velmar, ask_data_file_name(velmar.console));
    }
    if (choice == Choice::loaded) return;
  }
}
