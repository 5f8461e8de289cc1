// A number with a fixed count of decimals, for the importer's report lines and notes.
#pragma once

#include <string>

// `value` with `decimals` decimals ("%.*f"), for velimport's own report lines.
std::string fixed(double value, int decimals);
