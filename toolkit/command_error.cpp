/*
 * Builds the printable copy in one pass, looking one byte ahead to catch two-byte control
 * characters.
 */
#include "toolkit/command_error.h"

#include <cstdio>

namespace xelk::tools {

namespace {

void escape(std::string& out, unsigned char byte) {
  // Four characters and the terminator: 0x1B becomes \x1b.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", byte);
  out += hex;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c1) {
      escape(out, byte);
      escape(out, static_cast<unsigned char>(text[++i]));
    } else if (byte < 0x20 || byte == 0x7F || byte == '\\') {
      // Escaping backslashes keeps a literal \x1b in the input distinct from an escaped byte.
      escape(out, byte);
    } else {
      out += char(byte);
    }
  }
  return out;
}

}  // namespace xelk::tools
