// Runs of velprint and of poppler's pdfinfo and pdftotext from the tests.
#include "extra/velprint/velprint_run.h"

#include <sstream>

ProgramRun run_velprint(const std::vector<std::string>& arguments,
                        const std::filesystem::path& directory) {
  // The program's path has to come first, ahead of the caller's arguments; the empty string passed
  // below is its input.
  std::vector<std::string> argv{VELPRINT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_program_headless(argv, "", directory);
}

int pdf_page_count(const std::filesystem::path& pdf) {
  const ProgramRun info = run_program_headless({"/usr/bin/pdfinfo", pdf.string()}, "");
  if (info.status != 0) return -1;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) {
    // The 6 is the length of "Pages:"; stoi skips the padding blanks after it, so "Pages:   10"
    // gives 10.
    if (line.starts_with("Pages:")) return std::stoi(line.substr(6));
  }
  return -1;
}

std::string pdf_text(const std::filesystem::path& pdf) {
  // The final "-" sends the text to standard output, where it is captured; the exit status is not
  // checked here.
  return run_program_headless({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}, "").out;
}

std::vector<std::string> printed_words(const std::string& utf8_text) {
  std::string text;
  for (std::size_t at = 0; at < utf8_text.size(); ++at) {
    // U+2500 to U+259F (box drawing and block elements) are E2 94 80 to E2 96 9F in UTF-8.
    const auto b0 = static_cast<unsigned char>(utf8_text[at]);
    if (b0 == 0xE2 && at + 2 < utf8_text.size()) {
      const auto b1 = static_cast<unsigned char>(utf8_text[at + 1]);
      if (b1 >= 0x94 && b1 <= 0x96) {
        // A blank, not nothing, keeps the words on both sides of a frame line apart: "A│B" gives A
        // and B. With the loop's own step, the 2 below passes all three bytes.
        text += ' ';
        at += 2;
        continue;
      }
    }
    text += utf8_text[at];
  }
  std::vector<std::string> words;
  std::istringstream stream(text);
  // Extraction skips any run of white space, form feeds and line ends included, so differences in
  // spacing or page breaks between two texts do not matter.
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}
