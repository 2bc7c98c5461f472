// A suite of tool tests that share the demo's scene file and maps, written once into a folder of
// their own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/run_tool.h"

namespace tooltest {

template <typename Base = testing::Test>
class WithDemoScene : public Base {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    ASSERT_EQ(runXelk("demo --save " + folder_->file("scene")).exitCode, 0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string scene() { return folder_->file("scene/demo.xelk"); }

 private:
  static inline TempDir* folder_ = nullptr;
};

}  // namespace tooltest
