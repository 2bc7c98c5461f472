#include "toolkit/frame_names.h"

#include <cctype>

namespace xelk::tools {

namespace {

// Where the conversion starts and ends (one past its 'd'), or nothing when the pattern holds
// none, more than one, or another kind.
std::optional<std::pair<size_t, size_t>> conversion(const std::string& pattern) {
  std::optional<std::pair<size_t, size_t>> found;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])) && end - i <= 2) ++end;
    if (end >= pattern.size() || pattern[end] != 'd' || found) return std::nullopt;
    found = std::make_pair(i, end + 1);
    i = end;
  }
  return found;
}

}  // namespace

bool isFramePattern(const std::string& pattern) { return conversion(pattern).has_value(); }

std::string framePath(const std::string& pattern, uint32_t index) {
  const auto [start, end] = *conversion(pattern);
  // The digits between '%' and 'd': a field width, zero-padded when it starts with 0.
  const std::string width = pattern.substr(start + 1, end - start - 2);
  std::string number = std::to_string(index);
  if (!width.empty() && size_t(std::stoi(width)) > number.size()) {
    number.insert(0, size_t(std::stoi(width)) - number.size(), width[0] == '0' ? '0' : ' ');
  }
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i == start) {
      out += number;
      i = end - 1;
    } else {
      out += pattern[i];
      if (pattern[i] == '%') ++i;  // "%%"
    }
  }
  return out;
}

}  // namespace xelk::tools
