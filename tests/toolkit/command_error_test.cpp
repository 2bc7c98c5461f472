// What of a file's name or text may reach a message: control bytes come out escaped, so that a
// message stays one line and cannot drive the terminal.
#include <gtest/gtest.h>

#include "toolkit/command_error.h"

namespace {

TEST(Printable, ControlBytesAndBackslashesAreEscapedTheRestStays) {
  const struct {
    std::string text;
    std::string printed;
  } cases[] = {
      {"plain/name.ilbm", "plain/name.ilbm"},
      {"two\nlines", "two\\x0alines"},
      {"\x1b[2J\r", "\\x1b[2J\\x0d"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"tab\tdel\x7f", "tab\\x09del\\x7f"},
      {"back\\x1b", "back\\x5cx1b"},                 // an escape cannot be forged
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // UTF-8 stays
      {"csi\xc2\x9b" "2J", "csi\\xc2\\x9b2J"},        // a C1 control in UTF-8
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
      {"end\xc2", "end\xc2"},
  };
  for (const auto& c : cases) EXPECT_EQ(xelk::tools::printable(c.text), c.printed) << c.printed;
}

}  // namespace
