// The folders' floors, read from the source tree: no file includes a header of a folder on
// its own floor or above (a core library reaching into a program, or one program into
// another), so that a rule every front end follows has one home below them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Folder, floor: a folder may include its own headers and those of lower floors only.
// sky/ and harmonic/ are narrower still (checked below).
const std::map<std::string, int> floors = {
    {"common", 1},
    {"harmonic", 1},
    {"stationfiles", 2},
    {"prediction", 3},
    {"sky", 3},
    {"forecast", 4},
    {"analysis", 4},
    {"graphs", 5},
    {"tools/databases", 5},
    {"velmar", 6},
    {"velcon", 6},
    {"tools/veltide", 6},
    {"tools/velimport", 6},
    {"tools/velprint", 6},
    {"tools/velfit", 6},
};

// The folder of a path relative to the top ("tools/veltide/x.h" is tools/veltide), or "".
std::string folder_of(const std::string& path) {
  std::string best;
  for (const auto& [folder, floor] : floors)
    if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
  return best;
}

// The header of an `#include "..."` line; nothing for any other line.
std::optional<std::string> included_header(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
  const std::size_t open = line.find('"', at + 7);
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string::npos) return std::nullopt;
  return line.substr(open + 1, close - open - 1);
}

bool may_include(const std::string& from, const std::string& to) {
  if (from == to) return true;
  if (from == "harmonic") return false;
  if (from == "sky") return to == "common" || to == "harmonic";
  return floors.at(to) < floors.at(from);
}

TEST(IncludeFloors, NoFolderIncludesOneOnItsOwnFloorOrAbove) {
  const std::filesystem::path top = VELMAR_SOURCE_DIR;
  std::vector<std::string> wrong;
  int files = 0;
  for (const auto& [folder, floor] : floors) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string path = std::filesystem::relative(entry.path(), top).generic_string();
      if (folder_of(path) != folder) continue;  // a deeper folder of its own
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        const std::optional<std::string> header = included_header(line);
        if (!header) continue;
        const std::string to = folder_of(*header);
        if (!to.empty() && !may_include(folder, to)) wrong.push_back(path + " includes " + *header);
      }
    }
  }
  EXPECT_GT(files, 200);
  for (const std::string& w : wrong) ADD_FAILURE() << w;
}

}  // namespace
