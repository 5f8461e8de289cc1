// The manual pages: one for each program, rendered by groff without a warning, holding the
// sections a reader looks for, and naming every option that the program's --help names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "extra/install/installed_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* binary;
};

const std::vector<Program> programs = {
    {"velmar", VELMAR_BINARY},     {"velcon", VELCON_BINARY},   {"velimport", VELIMPORT_BINARY},
    {"velprint", VELPRINT_BINARY}, {"veltide", VELTIDE_BINARY}, {"velfit", VELFIT_BINARY},
};

fs::path page_source(const Program& program) {
  return fs::path(VELMAR_SOURCE_DIR) / "doc/man" / (std::string(program.name) + ".1");
}

// The page as a terminal shows it, without bold and underlining, and with the typographic
// hyphen and minus that groff may print turned back into "-".
std::string rendered_text(const fs::path& page) {
  const ProgramRun run = run_program_headless(
      {"/usr/bin/groff", "-man", "-Tutf8", "-P-c", "-P-b", "-P-u", page.string()}, "");
  std::string text = run.out;
  for (const std::string dash : {"\u2010", "\u2212"}) {
    for (std::size_t at = text.find(dash); at != std::string::npos; at = text.find(dash, at))
      text.replace(at, dash.size(), "-");
  }
  return text;
}

// The options a --help text names: words that begin with "-" or "--" and a letter, after a
// blank, a bracket, a bar, a comma or at the start of a line ("form-feed" is no option).
std::set<std::string> options_named(const std::string& help) {
  static const std::regex option(R"re((^|[\s\[(|,])(--?[a-z][a-z0-9-]*))re");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[2]);
  }
  return found;
}

bool names_word(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    const bool ends = end == text.size() ||
                      !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-');
    const bool starts =
        at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '-');
    if (starts && ends) return true;
  }
  return false;
}

TEST(ManualPages, OnePageForEachProgramAndNoOther) {
  std::vector<std::string> want;
  for (const Program& program : programs) want.push_back(std::string(program.name) + ".1");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(manual_page_sources(), want);
}

TEST(ManualPages, RenderWithoutWarnings) {
  for (const Program& program : programs) {
    const ProgramRun run = run_program_headless(
        {"/usr/bin/groff", "-man", "-Tutf8", "-ww", "-z", page_source(program).string()}, "");
    EXPECT_EQ(run.status, 0) << program.name;
    EXPECT_EQ(run.err, "") << program.name;
  }
}

TEST(ManualPages, HoldTheSectionsAReaderLooksFor) {
  for (const Program& program : programs) {
    const std::string text = rendered_text(page_source(program));
    std::vector<std::string> sections = {"NAME",         "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                         "HEADLESS USE", "FILES",    "EXIT STATUS", "ENVIRONMENT",
                                         "EXAMPLES",     "SEE ALSO"};
    if (std::string(program.name) == "velimport") sections.push_back("DATA SOURCE");
    for (const std::string& section : sections) {
      EXPECT_NE(text.find("\n" + section + "\n"), std::string::npos)
          << program.name << ": " << section;
    }
    EXPECT_NE(text.find(std::string(program.name) + " - "), std::string::npos) << program.name;
  }
  // The attribution NOAA asks for, as the stations' README words it.
  const std::string velimport = rendered_text(page_source(programs[2]));
  std::string flat;
  for (const char c : velimport) {
    if (c == '\n' || c == ' ') {
      if (!flat.empty() && flat.back() != ' ') flat += ' ';
    } else {
      flat += c;
    }
  }
  EXPECT_NE(flat.find("Harmonic constants: NOAA National Ocean Service (NOS), Center for "
                      "Operational Oceanographic Products and Services, via XTide's "
                      "harmonics-dwf-20191229 database."),
            std::string::npos);
}

TEST(ManualPages, NameEveryOptionOfTheProgramsHelp) {
  for (const Program& program : programs) {
    const ProgramRun help = run_program_headless({program.binary, "--help"}, "");
    ASSERT_EQ(help.status, 0) << program.name;
    const std::set<std::string> options = options_named(help.out);
    EXPECT_TRUE(options.contains("--help") && options.contains("--version"))
        << program.name << ":\n"
        << help.out;
    const std::string text = rendered_text(page_source(program));
    for (const std::string& option : options) {
      EXPECT_TRUE(names_word(text, option)) << program.name << "'s page lacks " << option;
    }
  }
}

// The statuses a text names: the numbers that open its items ("0 done, 1 a ..., 2 ..."), and
// 128 for "128 + the signal" or "128 plus the signal number".
std::set<int> statuses_named(const std::string& text, const std::regex& item) {
  std::set<int> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator();
       ++it)
    found.insert(std::stoi((*it)[1]));
  std::string flat;  // one space for each run of blanks and line ends
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!flat.empty() && flat.back() != ' ')) flat += blank ? ' ' : c;
  }
  if (flat.find("128 + the signal") != std::string::npos ||
      flat.find("128 plus the signal") != std::string::npos)
    found.insert(128);
  std::erase_if(found, [](int status) { return status > 128; });
  return found;
}

TEST(ManualPages, NameTheStatusesTheProgramsHelpNames) {
  for (const Program& program : programs) {
    const ProgramRun help = run_program_headless({program.binary, "--help"}, "");
    const std::size_t line = help.out.find("Exit status:");
    if (line == std::string::npos) continue;
    const std::string help_statuses = help.out.substr(line, help.out.find('.', line) - line);
    const std::string text = rendered_text(page_source(program));
    const std::size_t section = text.find("\nEXIT STATUS\n");
    ASSERT_NE(section, std::string::npos) << program.name;
    const std::size_t next = text.find("\nENVIRONMENT\n", section);
    const std::string page_statuses = text.substr(section, next - section);
    EXPECT_EQ(statuses_named(help_statuses, std::regex(R"re((?:: |, )(\d+) )re")),
              statuses_named(page_statuses, std::regex(R"re(\n {7}(\d+)\b)re")))
        << program.name << ":\n"
        << help_statuses << "\n"
        << page_statuses;
  }
}

// The first no-fill block (.nf to .fi) of the page's HEADLESS USE section, with the man
// escapes it may hold ("\\-") undone: the example answers file.
std::string headless_answers(const fs::path& page) {
  std::istringstream source(read_file_bytes(page));
  std::string answers;
  bool in_section = false;
  bool in_block = false;
  for (std::string line; std::getline(source, line);) {
    if (line.starts_with(".SH")) in_section = line == ".SH HEADLESS USE";
    if (!in_section) continue;
    if (line == ".nf") {
      in_block = true;
    } else if (line == ".fi" && in_block) {
      break;
    } else if (in_block) {
      for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at))
        line.erase(at, 1);
      answers += line + "\n";
    }
  }
  return answers;
}

// The answers files the pages of velmar and velcon show run their dialogue to a normal end
// in a copy of the example stations.
TEST(ManualPages, AnswersFilesOfTheInteractiveProgramsRunToANormalEnd) {
  for (const Program& program : {programs[0], programs[1]}) {
    ScratchDirectory scratch;
    fs::copy(fs::path(VELMAR_SOURCE_DIR) / "stations", scratch.path(), fs::copy_options::recursive);
    const std::string answers = headless_answers(page_source(program));
    ASSERT_NE(answers, "") << program.name;
    const ProgramRun run = run_program_headless({program.binary, "--printer", "out.prn"}, answers);
    EXPECT_EQ(run.status, 0) << program.name << ":\n" << answers << run.out << run.err;
  }
}

}  // namespace
