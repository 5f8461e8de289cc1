// What cmake --install puts under its prefix, worked out from the checkout.
#include "extra/install/installed_files.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Takes only regular files directly in the directory, without descending into subfolders. The
// extension includes its dot, as in ".1", and an empty one lets every name through.
std::vector<std::string> names_in(const fs::path& directory, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    if (!extension.empty() && entry.path().extension() != extension) continue;
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order, so sorting is what lets callers compare the lists
  // with ==.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> manual_page_sources() {
  return names_in(fs::path(VELMAR_SOURCE_DIR) / "doc/man", ".1");
}

std::vector<std::string> example_station_files() {
  return names_in(fs::path(VELMAR_SOURCE_DIR) / "stations", "");
}

// Pages and stations come from the checkout, so adding one changes the expectation by itself; a
// new program or document needs its own line here.
std::vector<std::string> expected_installed_files() {
  std::vector<std::string> files = {
      "bin/velcon",
      "bin/velfit",
      "bin/velimport",
      "bin/velmar",
      "bin/velprint",
      "bin/veltide",
      "share/doc/velmar/README.md",
      "share/doc/velmar/changelog.gz",
      "share/doc/velmar/copyright",
  };
  // The source velmar.1 is expected as share/man/man1/velmar.1.gz.
  for (const std::string& page : manual_page_sources())
    files.push_back("share/man/man1/" + page + ".gz");
  for (const std::string& station : example_station_files())
    files.push_back("share/velmar/stations/" + station);
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> files_under(const fs::path& directory) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    // Cutting off the directory turns prefix/bin/velmar into bin/velmar, the form
    // expected_installed_files() uses.
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), directory).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}
