// A failure of a subcommand of the xelk tool: the file it concerns and the reason, printed as
// one line on standard error.
#pragma once

#include <stdexcept>
#include <string>

namespace xelk::tools {

class CommandError : public std::runtime_error {
 public:
  CommandError(std::string file, const std::string& reason)
      : std::runtime_error(reason), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

}  // namespace xelk::tools
