// Runs of velprint and of poppler's pdfinfo and pdftotext from the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_run.h"

// velprint with `arguments`, in `directory`.
ProgramRun run_velprint(const std::vector<std::string>& arguments,
                        const std::filesystem::path& directory = std::filesystem::current_path());

// The page count that pdfinfo reports, or -1 when it cannot read the file.
int pdf_page_count(const std::filesystem::path& pdf);

// The text that pdftotext recovers from a PDF.
std::string pdf_text(const std::filesystem::path& pdf);

// The blank-separated words of a text, after box-drawing and block characters (which the
// PDF draws as lines and areas, not as text) have become blanks.
std::vector<std::string> printed_words(const std::string& utf8_text);
