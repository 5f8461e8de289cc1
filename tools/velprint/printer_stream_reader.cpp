#include "tools/velprint/printer_stream_reader.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/velprint/escp_commands.h"

namespace {

// The control codes that move the print position; every other byte below 32, and DEL,
// is a printer control (bell, condensed, select, cancel ...) that prints nothing.
namespace control {
inline constexpr uint8_t backspace = 8;
inline constexpr uint8_t tab = 9;
inline constexpr uint8_t line_feed = 10;
inline constexpr uint8_t vertical_tab = 11;
inline constexpr uint8_t form_feed = 12;
inline constexpr uint8_t carriage_return = 13;
inline constexpr uint8_t del = 127;
}  // namespace control

// A printer's default tab stops are every 8 columns.
inline constexpr std::size_t tab_width = 8;
// Unknown commands are named one by one up to this many; the rest are counted.
inline constexpr int named_unknown_commands = 10;

std::string byte_name(uint8_t byte) {
  char text[16];
  if (byte > 32 && byte < 127) {
    std::snprintf(text, sizeof text, "'%c'", static_cast<char>(byte));
  } else {
    std::snprintf(text, sizeof text, "0x%02X", byte);
  }
  return text;
}

class StreamReader {
 public:
  PrintedDocument read(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const auto byte = static_cast<uint8_t>(bytes[at]);
      if (byte == escape_byte) {
        at += step_over_command(bytes, at);
        continue;
      }
      take(byte);
      ++at;
    }
    finish();
    return std::move(document_);
  }

 private:
  void take(uint8_t byte) {
    switch (byte) {
      case control::line_feed:
      case control::vertical_tab:  // with no vertical tab stops set, a line feed
        end_line();
        return;
      case control::carriage_return:
        // Back to column 1 without a new line: what follows prints over the line.
        column_ = 0;
        return;
      case control::form_feed:
        form_feed();
        return;
      case control::tab: {
        std::size_t next = (column_ / tab_width + 1) * tab_width;
        if (next < static_cast<std::size_t>(printer_line_columns)) column_ = next;
        return;
      }
      case control::backspace:
        if (column_ > 0) --column_;
        return;
      default:
        if (byte < 32 || byte == control::del) return;
        print(byte);
    }
  }

  // A character at the print position. Past column 80 the line is full and the printer
  // goes on at column 1 of the next line; a character over one already printed (after a
  // carriage return or backspace) takes its place unless it is a blank.
  void print(uint8_t byte) {
    if (column_ >= static_cast<std::size_t>(printer_line_columns)) end_line();
    if (column_ < line_.size()) {
      if (byte != ' ') line_[column_] = static_cast<char>(byte);
    } else {
      line_.append(column_ - line_.size(), ' ');
      line_.push_back(static_cast<char>(byte));
    }
    ++column_;
    line_touched_ = true;
    after_form_feed_ = false;
  }

  void end_line() {
    column_ = 0;
    // The line end that follows a form feed (form feed, CR LF) belongs to the eject: it
    // would only leave the top line of the new sheet blank, so it is no line of the page.
    if (after_form_feed_ && !line_touched_) {
      after_form_feed_ = false;
      return;
    }
    after_form_feed_ = false;
    page_.lines.push_back(std::move(line_));
    line_.clear();
    line_touched_ = false;
    if (page_.lines.size() == static_cast<std::size_t>(form_length_lines)) finish_page(false);
  }

  void form_feed() {
    if (line_touched_) end_line();
    if (page_.lines.empty() && !document_.pages.empty() &&
        !document_.pages.back().ejected_by_form_feed) {
      // The previous page filled the form and the paper already stands at the top of the
      // next one: this form feed ends that page and wastes no blank sheet.
      document_.pages.back().ejected_by_form_feed = true;
    } else {
      finish_page(true);
    }
    column_ = 0;
    after_form_feed_ = true;
  }

  void finish_page(bool by_form_feed) {
    page_.ejected_by_form_feed = by_form_feed;
    document_.pages.push_back(std::move(page_));
    page_ = {};
  }

  // A stream that ends in the middle of a line still prints that line.
  void finish() {
    if (line_touched_) end_line();
    if (!page_.lines.empty()) finish_page(false);
    if (unknown_commands_ > named_unknown_commands) {
      warn(std::to_string(unknown_commands_ - named_unknown_commands) +
           " more unknown printer commands dropped");
    }
  }

  // Steps over the command at bytes[at] (an ESC) and returns its length.
  std::size_t step_over_command(std::string_view bytes, std::size_t at) {
    const EscpSequence sequence = measure_escp_sequence(bytes.substr(at));
    switch (sequence.status) {
      case EscpSequence::Status::complete:
        return sequence.length;
      case EscpSequence::Status::cut: {
        std::string what = sequence.command != nullptr
                               ? "the printer command ESC " +
                                     byte_name(static_cast<uint8_t>(bytes[at + 1])) + " (" +
                                     std::string(sequence.command->name) + ")"
                               : "an ESC";
        warn("the stream ends inside " + what + " at byte " + std::to_string(at) +
             "; it is dropped");
        return sequence.length;
      }
      case EscpSequence::Status::unknown:
        break;
    }
    const auto code = static_cast<uint8_t>(bytes[at + 1]);
    if (++unknown_commands_ <= named_unknown_commands) {
      warn("unknown printer command ESC " + byte_name(code) + " at byte " + std::to_string(at) +
           " dropped");
    }
    // An ESC before a control code drops only the ESC: the line end, form feed or next
    // command it stands before still acts.
    if (code < 32) return 1;
    return sequence.length;
  }

  void warn(std::string message) { document_.warnings.push_back(std::move(message)); }

  PrintedDocument document_;
  PrintedPage page_;
  std::string line_;
  bool line_touched_ = false;  // something was printed on the line since its start
  std::size_t column_ = 0;     // print position, 0 for column 1
  bool after_form_feed_ = false;
  int unknown_commands_ = 0;
};

}  // namespace

PrintedDocument read_printer_stream(std::string_view bytes) { return StreamReader{}.read(bytes); }
