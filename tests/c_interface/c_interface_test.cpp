// The C interface: its records have the same layout read as C and as C++ (the kinds of
// entity, which C reads as beginning with the fields of their base, above all), and C code
// reaches the kernel and the engine by their unmangled names.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/c_interface/c_records.h"
#include "tests/c_interface/record_layout.h"
#include "xelk/color_model.h"

namespace {

struct LayoutEntry {
  std::string what;
  size_t value;
};

std::vector<LayoutEntry> cppLayout() {
  std::vector<LayoutEntry> entries;
#define RECORD_SIZE(record) entries.push_back({"sizeof(" #record ")", sizeof(record)});
// The kinds of entity are derived records, for which offsetof is not portable C++: the field's
// place is measured in a record.
#define RECORD_FIELD(record, field)                                              \
  {                                                                              \
    static const record sample{};                                                \
    const auto* base = reinterpret_cast<const char*>(&sample);                   \
    const auto* at = reinterpret_cast<const char*>(&sample.field);               \
    entries.push_back({"offsetof(" #record ", " #field ")", size_t(at - base)}); \
    entries.push_back({"sizeof " #record "::" #field, sizeof(sample.field)});    \
  }
#include "tests/c_interface/record_fields.h"
#undef RECORD_SIZE
#undef RECORD_FIELD
  return entries;
}

TEST(CInterface, RecordsHaveOneLayoutInCAndCxx) {
  const std::vector<LayoutEntry> cpp = cppLayout();
  ASSERT_EQ(cpp.size(), kCRecordLayoutCount);
  for (size_t i = 0; i < cpp.size(); ++i) EXPECT_EQ(kCRecordLayout[i], cpp[i].value) << cpp[i].what;
}

TEST(CInterface, CCallsTheKernelAndTheEngineByTheirCNames) {
  EXPECT_EQ(cPortRoundTrip(), 1);
  EXPECT_EQ(cPixelSizeOfModel(XELK_RGB15), 2u);
  EXPECT_EQ(cPixelSizeOfModel(XELK_CLUT8), 1u);
}

}  // namespace
