// Runs the xelk tool as a user would, with its output and error lines collected, in a fresh
// folder of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tooltest {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::vector<std::string> errorLines;
};

// `arguments` are passed through the shell as they stand.
Outcome runXelk(const std::string& arguments);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string readText(const std::string& path);

// What a shell command writes on standard output.
std::string outputOf(const std::string& command);

}  // namespace tooltest
