#include "stationfiles/station_list.h"

#include "common/failure.h"
#include "common/file_system.h"
#include "common/text_file_end.h"
#include "stationfiles/station_record.h"

namespace {

// The items of a list fed in pieces, read as the station files' item reader reads them
// (station_items.h): separators (blanks, commas, line ends) skipped; a quoted item is the
// text between its quotation marks, a missing closing mark ending it at its line end, and
// what follows the closing mark up to a comma or line end passed over; a plain item runs to
// a comma or line end, trailing blanks removed. Items keep at most their first 80
// characters, so that no line, however long, is held.
class ListItems {
 public:
  explicit ListItems(const std::function<void(const std::string&)>& take) : take_(take) {}

  void feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      // An item that has all the characters it keeps only looks for its end: a long line
      // (a hole of NUL bytes after a cut, say) is passed over at the speed of a search.
      if (text_.size() == longest_item && (state_ == State::quoted || state_ == State::plain)) {
        const std::size_t end =
            bytes.find_first_of(state_ == State::quoted ? "\"\r\n" : ",\r\n", at);
        if (end == std::string_view::npos) return;
        at = end;
      } else if (state_ == State::after_quote) {
        const std::size_t end = bytes.find_first_of(",\r\n", at);
        if (end == std::string_view::npos) return;
        at = end;
      }
      step(bytes[at++]);
    }
  }

  // The end of the text: an item under way ends there.
  void finish() {
    if (state_ == State::quoted) emit();
    if (state_ == State::plain) emit_plain();
    state_ = State::between;
  }

 private:
  enum class State { between, quoted, after_quote, plain };
  static constexpr std::size_t longest_item = 80;

  static bool is_line_end(char c) { return c == '\r' || c == '\n'; }
  static bool is_blank(char c) { return c == ' ' || c == '\t'; }

  void keep(char c) {
    if (text_.size() < longest_item) text_ += c;
  }
  void emit() {
    take_(text_);
    text_.clear();
  }
  void emit_plain() {
    while (!text_.empty() && is_blank(text_.back())) text_.pop_back();
    emit();
  }

  void step(char c) {
    switch (state_) {
      case State::between:
        if (is_blank(c) || c == ',' || is_line_end(c)) return;
        if (c == '"') {
          state_ = State::quoted;
        } else {
          state_ = State::plain;
          keep(c);
        }
        return;
      case State::quoted:
        if (c == '"') {
          emit();
          state_ = State::after_quote;
        } else if (is_line_end(c)) {
          emit();
          state_ = State::between;
        } else {
          keep(c);
        }
        return;
      case State::after_quote:
        if (c == ',' || is_line_end(c)) state_ = State::between;
        return;
      case State::plain:
        if (c == ',' || is_line_end(c)) {
          emit_plain();
          state_ = State::between;
        } else {
          keep(c);
        }
        return;
    }
  }

  const std::function<void(const std::string&)>& take_;
  State state_ = State::between;
  std::string text_;
};

}  // namespace

std::vector<std::string> parse_station_list(const std::string& contents) {
  std::vector<std::string> titles;
  const std::function<void(const std::string&)> take = [&titles](const std::string& title) {
    titles.push_back(title);
  };
  ListItems items(take);
  items.feed(std::string_view(contents).substr(0, text_end_of(contents).shown_bytes()));
  items.finish();
  return titles;
}

bool for_each_station_title(int location, const std::function<void(const std::string&)>& take) {
  ListItems items(take);
  try {
    read_shown_text(station_list_name, location,
                    [&items](std::string_view piece) { items.feed(piece); });
  } catch (const Failure& failure) {
    if (is_missing_file_failure(failure)) return false;
    throw;
  }
  items.finish();
  return true;
}

StationListing read_station_list(int location) {
  StationListing listing;
  listing.found = for_each_station_title(
      location, [&listing](const std::string& title) { listing.titles.push_back(title); });
  return listing;
}

bool station_record_listed(std::string_view record, int location) {
  const std::string title = station_title_of(record);
  bool listed = false;
  for_each_station_title(location, [&](const std::string& t) { listed = listed || t == title; });
  return listed;
}

void append_station_record(const std::string& record, int location) {
  store_list_record(".", record, location);
}
