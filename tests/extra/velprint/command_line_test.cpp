// velprint's command line: usage errors, files that cannot be read or written, bad input
// (nothing printed, random bytes, a stream cut inside a command), and that a failed run never
// harms a file that was there before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "extra/velprint/velprint_run.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* usage_line =
    "usage: velprint FILE [-o OUT.pdf [--paper a4|letter] [--margin LENGTH]]\n";

struct UsageCase {
  std::vector<std::string> arguments;
  const char* message;  // the first line of standard error
};

TEST(VelprintCommandLine, UsageErrorsGiveOneMessageAndStatusTwo) {
  ScratchDirectory scratch;
  write_file_bytes("a.prn", "A\r\n");
  const std::vector<UsageCase> cases = {
      {{}, "velprint: no printer stream file given\n"},
      {{"--bogus"}, "velprint: unknown option '--bogus'\n"},
      {{"a.prn", "a.prn"}, "velprint: one printer stream file at a time\n"},
      {{"a.prn", "-o"}, "velprint: -o needs a value\n"},
      {{"a.prn", "-o", "x.pdf", "--paper", "legal"},
       "velprint: unknown paper 'legal' (a4 or letter)\n"},
      {{"a.prn", "--paper", "a4"}, "velprint: --paper applies to PDF output (-o OUT.pdf)\n"},
      {{"-"}, "velprint: the printer stream must be a file, not standard input\n"},
      {{"a.prn", "--margin", "1in"}, "velprint: --margin applies to PDF output (-o OUT.pdf)\n"},
      {{"a.prn", "-o", "x.pdf", "--margin"}, "velprint: --margin needs a value\n"},
      // A length needs its unit, written straight after a plain number.
      {{"a.prn", "-o", "x.pdf", "--margin", "0.5"},
       "velprint: the margin '0.5' is not a length such as 0.5in or 12.7mm\n"},
      {{"a.prn", "-o", "x.pdf", "--margin=0.5 in"},
       "velprint: the margin '0.5 in' is not a length such as 0.5in or 12.7mm\n"},
      {{"a.prn", "-o", "x.pdf", "--margin", "1cm"},
       "velprint: the margin '1cm' is not a length such as 0.5in or 12.7mm\n"},
      {{"a.prn", "-o", "x.pdf", "--margin", "-1in"},
       "velprint: the margin '-1in' is not a length such as 0.5in or 12.7mm\n"},
      {{"a.prn", "-o", "x.pdf", "--margin", "1e1mm"},
       "velprint: the margin '1e1mm' is not a length such as 0.5in or 12.7mm\n"},
      {{"a.prn", "-o", "x.pdf", "--margin", "in"},
       "velprint: the margin 'in' is not a length such as 0.5in or 12.7mm\n"},
      {{"a.prn", "-o", "x.pdf", "--margin", "1..2in"},
       "velprint: the margin '1..2in' is not a length such as 0.5in or 12.7mm\n"},
      // A4 is 8.27 in across: 3.7 in each side leaves less than an inch.
      {{"a.prn", "-o", "x.pdf", "--paper", "a4", "--margin", "3.7in"},
       "velprint: the margins leave no room for the page on the paper\n"},
  };
  for (const UsageCase& c : cases) {
    const ProgramRun run = run_velprint(c.arguments);
    std::string shown;
    for (const std::string& a : c.arguments) shown += " " + a;
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.err, std::string(c.message) + usage_line) << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
  EXPECT_FALSE(fs::exists("x.pdf"));
}

TEST(VelprintCommandLine, HelpAndVersion) {
  const ProgramRun help = run_velprint({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with(usage_line)) << help.out;
  const ProgramRun version = run_velprint({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "velprint 1.5\n");
}

struct FileCase {
  const char* what;
  std::vector<std::string> arguments;
  const char* message;  // all of standard error
};

TEST(VelprintCommandLine, FilesThatCannotBeReadOrWrittenGiveOneMessageAndStatusOne) {
  ScratchDirectory scratch;
  write_file_bytes("a.prn", "A\r\n");
  fs::create_directory("folder");
  const std::vector<FileCase> cases = {
      {"a missing file",
       {"nosuch.prn"},
       "velprint: cannot read nosuch.prn: No such file or directory\n"},
      {"a directory to read", {"folder"}, "velprint: cannot read folder: Is a directory\n"},
      {"a missing file, PDF asked",
       {"nosuch.prn", "-o", "out.pdf"},
       "velprint: cannot read nosuch.prn: No such file or directory\n"},
      {"an output in a missing directory",
       {"a.prn", "-o", "no/such/out.pdf"},
       "velprint: cannot write no/such/out.pdf: No such file or directory\n"},
      {"a directory as the output",
       {"a.prn", "-o", "folder"},
       "velprint: cannot write folder: Is a directory\n"},
  };
  for (const FileCase& c : cases) {
    const ProgramRun run = run_velprint(c.arguments);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.message) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
  }
  // No temporary file is left behind, and nothing was made.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator("."))
    left.push_back(entry.path().filename().string());
  for (const auto& entry : fs::directory_iterator("folder"))
    left.push_back("folder/" + entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.prn", "folder"}));
}

// Output that cannot be delivered is a failure: a full disk is named on standard error, a
// reader that closed the pipe early gives status 1 without a word.
TEST(VelprintCommandLine, TextThatCannotBeWrittenIsAFailure) {
  ScratchDirectory scratch;
  write_file_bytes("a.prn", "A\r\n");
  for (const char* arguments : {" a.prn", " --help", " --version"}) {
    SCOPED_TRACE(arguments);
    const ProgramRun full = run_program_headless(
        {"/bin/sh", "-c", std::string(VELPRINT_BINARY) + arguments + " > /dev/full"}, "");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "velprint: cannot write the standard output: No space left on device\n");

    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);  // the reader is gone before the first byte
    std::vector<std::string> argv = {VELPRINT_BINARY};
    argv.push_back(std::string(arguments).substr(1));
    const ProgramRun closed = run_program_with_output(argv, pipe_ends[1], "");
    ::close(pipe_ends[1]);
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err, "");
  }
}

// A PDF already there is replaced only by a complete new one; a failed run leaves it as it
// was, and the printer stream can never be overwritten by its own PDF.
TEST(VelprintCommandLine, ExistingFilesAreReplacedWholeOrNotAtAll) {
  ScratchDirectory scratch;
  write_file_bytes("a.prn", "A\r\n");
  write_file_bytes("out.pdf", "an earlier PDF");
  EXPECT_EQ(run_velprint({"missing.prn", "-o", "out.pdf"}).status, 1);
  EXPECT_EQ(read_file_bytes("out.pdf"), "an earlier PDF");

  const ProgramRun same = run_velprint({"a.prn", "-o", "./a.prn"});
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(same.err,
            "velprint: the PDF ./a.prn would replace the printer stream it is made from\n");
  EXPECT_EQ(read_file_bytes("a.prn"), "A\r\n");

  ASSERT_EQ(run_velprint({"a.prn", "-o", "out.pdf"}).status, 0);
  EXPECT_TRUE(read_file_bytes("out.pdf").starts_with("%PDF-"));
  EXPECT_EQ(pdf_page_count("out.pdf"), 1);
  // The new file has ordinary permissions, not a temporary file's private ones.
  struct stat info {};
  ASSERT_EQ(stat("out.pdf", &info), 0);
  EXPECT_EQ(info.st_mode & 0044, 0044u) << std::oct << info.st_mode;

  // A device named as the output is written to, not replaced.
  EXPECT_EQ(run_velprint({"a.prn", "-o", "/dev/null"}).status, 0);
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// A printer file with nothing printed in it (velmar was likely given another --printer) is
// a failure for text and PDF alike, and no PDF is made.
TEST(VelprintBadInput, NothingPrintedIsAFailureAndMakesNoFile) {
  ScratchDirectory scratch;
  const std::vector<std::pair<const char*, const char*>> streams = {
      {"empty.prn", ""},
      {"blanks.prn", "   \r\n\r\n\x0c\r\n \xff \r\n\x0c"},
      {"commands.prn", "\x1b@\x1bt\x01\r\n"},
  };
  for (const auto& [file, bytes] : streams) {
    write_file_bytes(file, bytes);
    const std::string message = std::string("velprint: ") + file + ": nothing is printed in it\n";
    const ProgramRun text = run_velprint({file});
    EXPECT_EQ(text.status, 1) << file;
    EXPECT_EQ(text.out, "") << file;
    EXPECT_EQ(text.err, message) << file;
    const ProgramRun pdf = run_velprint({file, "-o", "out.pdf"});
    EXPECT_EQ(pdf.status, 1) << file;
    EXPECT_EQ(pdf.err, message) << file;
    EXPECT_FALSE(fs::exists("out.pdf")) << file;
  }
  // One character anywhere is a printout.
  write_file_bytes("dot.prn", "\r\n\r\n   .\r\n");
  EXPECT_EQ(run_velprint({"dot.prn", "-o", "out.pdf"}).status, 0);
  EXPECT_EQ(pdf_page_count("out.pdf"), 1);
}

TEST(VelprintBadInput, StreamCutInsideACommandKeepsWhatCameBefore) {
  ScratchDirectory scratch;
  // The plot's set-up, cut off after ESC t: the heading before it still prints.
  write_file_bytes("cut.prn", "HEIGHTS IN FEET.\r\n\x1bt");
  const ProgramRun text = run_velprint({"cut.prn"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "HEIGHTS IN FEET.\n");
  EXPECT_EQ(text.err,
            "velprint: cut.prn: the stream ends inside the printer command ESC 't' (character "
            "table) at byte 18; "
            "it is dropped\n");
  ASSERT_EQ(run_velprint({"cut.prn", "-o", "cut.pdf"}).status, 0);
  EXPECT_EQ(pdf_page_count("cut.pdf"), 1);
  EXPECT_EQ(printed_words(pdf_text("cut.pdf")),
            (std::vector<std::string>{"HEIGHTS", "IN", "FEET."}));
}

TEST(VelprintBadInput, RandomBytesGiveTextAndAPdf) {
  ScratchDirectory scratch;
  std::mt19937 generator(1993);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(200000, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(generator));
  write_file_bytes("noise.prn", bytes);
  const ProgramRun text = run_velprint({"noise.prn"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_FALSE(text.out.empty());
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  // Warnings stay a handful of lines however many unknown commands there are.
  EXPECT_LE(std::count(text.err.begin(), text.err.end(), '\n'), 12);
  const ProgramRun pdf = run_velprint({"noise.prn", "-o", "noise.pdf", "--paper", "A4"});
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_GE(pdf_page_count("noise.pdf"), 1);
}

}  // namespace
