// A failure of a subcommand of the xelk tool: the file it concerns and the reason, printed as
// one line on standard error.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace xelk::tools {

class CommandError : public std::runtime_error {
 public:
  CommandError(std::string file, const std::string& reason)
      : std::runtime_error(reason), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// `text` safe to print on a terminal, on one line: control bytes (C0, DEL, and the C1 controls
// in their UTF-8 form) and backslashes become "\xNN"; other bytes, UTF-8 included, stay.
// Whatever comes from a file or names one goes through here before it reaches a message.
std::string printable(std::string_view text);

}  // namespace xelk::tools
