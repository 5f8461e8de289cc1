// velimport run headless as built, in the current directory.
#pragma once

#include <string>
#include <vector>

#include "e2e/program_run.h"

// velimport with these arguments and no input.
ProgramRun velimport(const std::vector<std::string>& arguments);

// Whether `part` stands anywhere in `text`.
bool contains(const std::string& text, const std::string& part);
