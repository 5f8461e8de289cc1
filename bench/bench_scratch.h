// A scratch directory for a benchmark: made fresh, the current directory while the object
// lives, then removed and the former current directory restored.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class BenchScratchDirectory {
 public:
  BenchScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmar-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    previous_ = std::filesystem::current_path();
  }
  ~BenchScratchDirectory() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  BenchScratchDirectory(const BenchScratchDirectory&) = delete;
  BenchScratchDirectory& operator=(const BenchScratchDirectory&) = delete;

  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  // Makes the directory the current one (after its files are written).
  void enter() const { std::filesystem::current_path(path_); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};
