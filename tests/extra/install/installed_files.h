// What cmake --install puts under its prefix, worked out from the checkout: the four
// programs, a compressed manual page for each page source in doc/man, the documents, and
// every file of the example stations.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Paths relative to the prefix, sorted.
std::vector<std::string> expected_installed_files();

// The files under `directory` (not the directories), relative to it, sorted.
std::vector<std::string> files_under(const std::filesystem::path& directory);

// The checkout's files of one kind: doc/man/*.1 and stations/*, as names, sorted.
std::vector<std::string> manual_page_sources();
std::vector<std::string> example_station_files();
