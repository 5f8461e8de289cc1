// A text in lower case, byte by byte as std::tolower takes them, for matching typed names
// and file names without regard to case.
#pragma once

#include <string>
#include <string_view>

std::string lower_case(std::string_view text);
