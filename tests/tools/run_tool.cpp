/*
 * Runs shell commands for the tests and collects what they print. runXelk sends the tool's two
 * output streams to files in a TempDir and reads them back with readText before that folder is
 * deleted on return, so the Outcome holds copies. outputOf takes standard output straight from a
 * pipe.
 */
#include "tests/tools/run_tool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tooltest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "xelk-tool-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
}

TempDir::~TempDir() { std::filesystem::remove_all(path_); }

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string outputOf(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) != 0;) out.append(buffer, read);
    pclose(pipe);
  }
  return out;
}

Outcome runXelk(const std::string& arguments) {
  TempDir dir;
  const std::string out = dir.file("out"), err = dir.file("err");
  const std::string command = std::string(XELK_TOOL) + " " + arguments + " >" + out + " 2>" + err + " </dev/null";
  const int status = std::system(command.c_str());
  Outcome outcome;
  // A command that did not exit normally becomes -1, a value outside the 0 to 255 that an exit
  // status can have.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = readText(out);
  std::istringstream lines(readText(err));
  for (std::string line; std::getline(lines, line);) outcome.errorLines.push_back(line);
  return outcome;
}

}  // namespace tooltest
