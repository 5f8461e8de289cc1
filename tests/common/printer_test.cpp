// Tests of the printer stream: the exact bytes sent, the 80-column line, appending, and
// the failures of a printer that cannot be opened or written.
#include "common/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "support/test_support.h"

namespace {

std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// One sequence of printer calls and the complete file it must leave. The bytes hold every CR LF,
// blank and control byte, so an extra or missing line end fails the case.
struct BytesCase {
  const char* name;
  std::function<void(Printer&)> send;
  std::string bytes;
};

TEST(PrinterStream, BytesSentForEachOperation) {
  const std::vector<BytesCase> cases = {
      {"eighty characters and a line end make one line",
       [](Printer& p) {
         printer_print(p, repeat('A', 80));
         printer_newline(p);
         printer_print(p, "B");
         printer_newline(p);
       },
       repeat('A', 80) + "\r\nB\r\n"},
      {"an item that would pass column 80 starts a new line",
       [](Printer& p) {
         // After 75 characters the next column is 76 and five places are left. The six-character
         // item does not fit, so the CR LF goes before it and the item is not split.
         printer_print(p, repeat('A', 75));
         printer_print(p, "123456");
       },
       repeat('A', 75) + "\r\n123456"},
      {"an item that ends in column 80 stays on the line",
       [](Printer& p) {
         printer_print(p, repeat('A', 74));
         printer_print(p, "123456");
         printer_newline(p);
       },
       repeat('A', 74) + "123456\r\n"},
      {"an item after a full line starts a new line",
       [](Printer& p) {
         // The full line sends no line end by itself. The CR LF comes only when the next item
         // finds no room, so a printer_newline here would not have given an empty line.
         printer_print(p, repeat('A', 80));
         printer_print(p, "C");
       },
       repeat('A', 80) + "\r\nC"},
      {"a long item is broken at column 80", [](Printer& p) { printer_print(p, repeat('B', 170)); },
       repeat('B', 80) + "\r\n" + repeat('B', 80) + "\r\n" + repeat('B', 10)},
      {"print zones",
       [](Printer& p) {
         // AB leaves column 3, so the first comma sends 12 blanks to reach column 15. The 14
         // characters then end in column 28, and the second comma sends 14 blanks, from column 29
         // to 43.
         printer_print(p, "AB");
         printer_next_zone(p);
         printer_print(p, "12345678901234");  // fills its zone: the column is 29
         printer_next_zone(p);
         printer_print(p, "C");
       },
       "AB" + repeat(' ', 12) + "12345678901234" + repeat(' ', 14) + "C"},
      {"a comma from column 71 ends the line",
       [](Printer& p) {
         // The move sends 70 blanks. The zone after column 71 would start at 85, past column 80,
         // so the comma sends CR LF instead of blanks.
         printer_move_to_column(p, 71);
         printer_next_zone(p);
         printer_print(p, "D");
       },
       repeat(' ', 70) + "\r\nD"},
      {"moving back to a column starts a new line",
       [](Printer& p) {
         // Column 7 is already past column 3, so the move sends CR LF and two blanks. X leaves
         // column 4, and the move to 5 needs just one blank on the same line.
         printer_print(p, "ABCDEF");
         printer_move_to_column(p, 3);
         printer_print(p, "X");
         printer_move_to_column(p, 5);
         printer_print(p, "Y");
       },
       "ABCDEF\r\n  X Y"},
      {"control sequences do not count as columns",
       [](Printer& p) {
         // Had these three bytes been counted, the 80 dashes would not fit and a CR LF would come
         // before them. The literal is split after \x1B because A is a hexadecimal digit and would
         // be read as part of the escape.
         printer_raw(p,
                     "\x1B"
                     "A\x08");
         printer_print(p, repeat('-', 80));
         printer_newline(p);
       },
       "\x1B"
       "A\x08" +
           repeat('-', 80) + "\r\n"},
      {"form feed and line end; CP437 bytes unconverted",
       [](Printer& p) {
         printer_print(p, "12.5\xF8");
         printer_newline(p);
         printer_form_feed(p);
         printer_print(p, "\xC9\xCD");
       },
       "12.5\xF8\r\n\f\r\n\xC9\xCD"},
  };
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case: the printer appends to its file, so bytes left in out.prn by
    // an earlier case would come before the expected ones.
    ScratchDirectory scratch;
    Printer printer;
    printer.path = "out.prn";
    printer_begin(printer, 310);
    c.send(printer);
    printer_close(printer);
    EXPECT_EQ(read_file_bytes("out.prn"), c.bytes);
  }
}

TEST(PrinterStream, OpensAtFirstOutputAndAppends) {
  ScratchDirectory scratch;
  Printer printer;
  printer.path = "LPT1.PRN";
  printer_begin(printer, 310);
  printer_flush(printer);
  EXPECT_FALSE(std::filesystem::exists("LPT1.PRN"));  // nothing sent, nothing opened

  // The file appears after printer_begin but before the first output, and its text must still be
  // there in front of what is printed.
  write_file_bytes("LPT1.PRN", "EARLIER\r\n");
  printer_print(printer, "LATER");
  printer_newline(printer);
  printer_flush(printer);
  EXPECT_EQ(read_file_bytes("LPT1.PRN"), "EARLIER\r\nLATER\r\n");
  printer_close(printer);
}

struct FailureCase {
  const char* name;
  std::string path;
  int code;
};

TEST(PrinterStream, FailuresAreReportedAtTheStepThatPrints) {
  const std::vector<FailureCase> cases = {
      {"printer that cannot be opened", "no/such/folder/out.prn", failure_code::device_fault},
      {"printer on a full disk", "/dev/full", failure_code::disk_full},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    Printer printer;
    printer.path = c.path;
    printer_begin(printer, 320);
    try {
      // The failure may come from any of these three calls: a path that cannot be opened can fail
      // at the first output, while a full disk may show only when buffered bytes are written out.
      printer_print(printer, repeat('X', 60));
      printer_newline(printer);
      printer_flush(printer);
      ADD_FAILURE() << "want Failure " << c.code << ", got none";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code, c.code);
      // The location is the number given to printer_begin, which ties the failure to the step that
      // was printing.
      EXPECT_EQ(failure.location, 320);
      EXPECT_NE(failure.detail.find(c.path), std::string::npos) << failure.detail;
    }
    EXPECT_EQ(printer.stream, nullptr);
    printer_close(printer);  // nothing left to close, no second failure
  }
}

}  // namespace
