// velprint: turns a printer stream written by velmar (LPT1.PRN or the file named with
// --printer) into UTF-8 text on standard output, or into a PDF file.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/exit_status.h"
#include "common/file_system.h"
#include "common/printer.h"
#include "common/standard_descriptors.h"
#include "common/standard_output.h"
#include "common/version.h"
#include "tools/velprint/page_layout.h"
#include "tools/velprint/pdf_rendering.h"
#include "tools/velprint/printer_stream_reader.h"
#include "tools/velprint/text_rendering.h"

namespace {

constexpr std::string_view usage_line =
    "usage: velprint FILE [-o OUT.pdf [--paper a4|letter] [--margin LENGTH]]";

// An absent `output` means text on standard output. The two `given` flags are needed because the
// defaults are valid values themselves: without them "--paper letter" would look the same as no
// --paper, and could not be refused for text output.
struct Options {
  std::string input;
  std::optional<std::string> output;
  // Letter is the default: the printer's 66-line form is 11 inches long, a Letter sheet.
  Paper paper = Paper::letter;
  bool paper_given = false;
  double margin_pt = default_margin_pt;
  bool margin_given = false;
  bool help = false;
  bool version = false;
};

// Thrown while the arguments are parsed and caught in main, which prints the message with the
// usage line. It does not derive from std::exception, so a handler for that type would not catch
// it.
struct UsageError {
  std::string message;
};

// The value of an option given as "--name=value" or as "--name value".
std::string option_value(std::string_view argument, std::string_view name, int& index, int argc,
                         char** argv) {
  // Relies on is_option having matched: an argument longer than the name then has '=' right after
  // it. "--paper=a4" gives "a4", and "--paper=" gives an empty value.
  if (argument.size() > name.size()) return std::string(argument.substr(name.size() + 1));
  if (index + 1 >= argc) throw UsageError{std::string(name) + " needs a value"};
  // Advancing the caller's index keeps the loop from reading the value again as a file or option.
  // The value is taken as it stands, even when it starts with a dash.
  return argv[++index];
}

// The '=' form is for long names only, so "-o=x.pdf" does not match. Requiring '=' right after the
// name also keeps "--papers" from passing as "--paper".
bool is_option(std::string_view argument, std::string_view name) {
  return argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                              argument[name.size()] == '=' && name.starts_with("--"));
}

// Reads the arguments in one pass, then checks the combinations, which cannot be judged earlier
// because options may come in any order. A repeated option keeps its last value, but a second file
// is an error.
Options parse_options(int argc, char** argv) {
  Options options;
  bool only_files = false;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    // A lone "-" is taken as a file name here so that it gets its own message after the loop
    // instead of being called an unknown option.
    if (only_files || argument.empty() || argument == "-" || argument[0] != '-') {
      if (!options.input.empty()) throw UsageError{"one printer stream file at a time"};
      options.input = argument;
    } else if (argument == "--") {
      // Everything after "--" is a file name, which lets a name such as "-old.prn" be given.
      only_files = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (is_option(argument, "-o") || is_option(argument, "--output")) {
      // The name passed on is the spelling the user typed, so that a missing value is reported
      // under it.
      options.output =
          option_value(argument, argument.starts_with("--") ? "--output" : "-o", index, argc, argv);
      if (options.output->empty()) throw UsageError{"the output file name is empty"};
    } else if (is_option(argument, "--paper")) {
      const std::string name = option_value(argument, "--paper", index, argc, argv);
      const std::optional<Paper> paper = paper_named(name);
      if (!paper) throw UsageError{"unknown paper '" + name + "' (a4 or letter)"};
      options.paper = *paper;
      options.paper_given = true;
    } else if (is_option(argument, "--margin")) {
      const std::string text = option_value(argument, "--margin", index, argc, argv);
      const std::optional<double> margin = length_named(text);
      if (!margin)
        throw UsageError{"the margin '" + text + "' is not a length such as 0.5in or 12.7mm"};
      options.margin_pt = *margin;
      options.margin_given = true;
    } else {
      throw UsageError{"unknown option '" + std::string(argument) + "'"};
    }
  }
  // Returning before the checks lets --help and --version work without a file. Errors found in the
  // loop still come first.
  if (options.help || options.version) return options;
  if (options.input.empty()) throw UsageError{"no printer stream file given"};
  if (options.input == "-")
    throw UsageError{"the printer stream must be a file, not standard input"};
  if (options.paper_given && !options.output)
    throw UsageError{"--paper applies to PDF output (-o OUT.pdf)"};
  if (options.margin_given && !options.output)
    throw UsageError{"--margin applies to PDF output (-o OUT.pdf)"};
  // The paper and margin must both be final here: "--margin" may come before the "--paper" it has
  // to fit.
  if (!margin_fits(options.paper, options.margin_pt))
    throw UsageError{"the margins leave no room for the page on the paper"};
  return options;
}

void show_help() {
  write_standard_output(
      std::string(usage_line) +
      "\n"
      "Shows a printer stream written by velmar (velmar --printer PATH; " +
      std::string(default_printer_path) +
      " by default).\n"
      "  velprint FILE             the printed pages as UTF-8 text on standard output; each\n"
      "                            form feed is a line holding only a form-feed character\n"
      "  velprint FILE -o OUT.pdf  the printed pages as a PDF file, 80 columns by 66 lines a\n"
      "                            page, the plots' blocks and frames drawn as lines and areas\n"
      "  --paper a4|letter         the PDF's paper (default letter)\n"
      "  --margin LENGTH           the blank edge of every side of the PDF's pages, such as\n"
      "                            0.5in (the default) or 12.7mm; the page is scaled down to\n"
      "                            fit inside it, and --margin 0in prints it at its own size\n"
      "  --help, --version\n");
}

// Compares the files themselves, not the names, so another spelling or a link to the same file is
// recognised. An output that does not exist yet counts as different.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// A failed write (a full disk, a reader that closed the pipe) is reported by
// finish_standard_output at the end of main.
int write_text(const PrintedDocument& document) {
  write_standard_output(document_text(document));
  return exit_status::normal;
}

// Reads and decodes the input before choosing between text and PDF, so warnings and the check for
// an empty print apply to both. Diagnostics go to standard error, which keeps the text on standard
// output free of them.
int run(const Options& options) {
  std::string bytes;
  try {
    bytes = read_input_file(options.input);
  } catch (const FileError& error) {
    std::fprintf(stderr, "velprint: %s\n", error.what());
    return exit_status::failure_report;
  }
  const PrintedDocument document = read_printer_stream(bytes);
  // Warnings do not change the exit status; the document is still shown.
  for (const std::string& warning : document.warnings) {
    std::fprintf(stderr, "velprint: %s: %s\n", options.input.c_str(), warning.c_str());
  }
  // Nothing printed is a failure, not a blank page: velmar was likely pointed at another
  // printer file, and an empty PDF or text would hide that.
  if (!has_printed_line(document)) {
    std::fprintf(stderr, "velprint: %s: nothing is printed in it\n", options.input.c_str());
    return exit_status::failure_report;
  }
  if (!options.output) return write_text(document);

  // This must come before replace_file, which would put the PDF in the stream's place.
  if (same_file(options.input, *options.output)) {
    std::fprintf(stderr, "velprint: the PDF %s would replace the printer stream it is made from\n",
                 options.output->c_str());
    return exit_status::usage;
  }
  try {
    // The title is the file name without its directories: "out/LPT1.PRN" gives "LPT1.PRN".
    const std::string title = std::filesystem::path(options.input).filename().string();
    // The PDF is rendered completely before replace_file starts, so a rendering error leaves an
    // existing output file untouched.
    replace_file(*options.output, render_pdf(document, options.paper, options.margin_pt, title));
  } catch (const std::exception& error) {
    // Catching std::exception covers errors from rendering as well as the FileError of
    // replace_file.
    std::fprintf(stderr, "velprint: %s\n", error.what());
    return exit_status::failure_report;
  }
  return exit_status::normal;
}

}  // namespace

int main(int argc, char** argv) {
  open_standard_descriptors();
  // A reader that closes the pipe early (velprint FILE | head) makes the write fail instead
  // of killing the program, so that the exit status says the text was not all delivered.
  std::signal(SIGPIPE, SIG_IGN);
  Options options;
  try {
    options = parse_options(argc, argv);
  } catch (const UsageError& error) {
    // The usage line is a string_view, which %s cannot print by itself, so its length is passed as
    // the precision, which must be an int.
    std::fprintf(stderr, "velprint: %s\n%.*s\n", error.message.c_str(),
                 static_cast<int>(usage_line.size()), usage_line.data());
    return exit_status::usage;
  }
  if (options.help) {
    show_help();
    return finish_standard_output("velprint", exit_status::normal);
  }
  if (options.version) {
    write_standard_output("velprint " + std::string(program_version) + "\n");
    return finish_standard_output("velprint", exit_status::normal);
  }
  // The status from run goes through finish_standard_output, as for help and version, so that a
  // failed write of the text can still be reported.
  return finish_standard_output("velprint", run(options));
}
