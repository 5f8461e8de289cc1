// velmar run headless over an imported station for its printed highs and lows, under a time
// limit, so that a list without end shows as a killed program rather than a test that hangs.
#pragma once

#include <filesystem>
#include <string>

// Runs velmar in directory with its printer on out.prn: the start and notice screens, the
// data file, the dates, no factors, the highs and lows printed; the input ends at the
// report's closing key. Checks that the program ends at that key (status 3) with the
// closing prompt on its 25th row, and that the page is ejected after the last extreme, on
// the date line of last_date ("YYYY/MM/DD"). The printer's bytes are left in printed.
void print_highs_and_lows(const std::filesystem::path& directory, const std::string& data_file,
                          const std::string& starting_date, const std::string& ending_date,
                          const std::string& last_date, std::string& printed);
