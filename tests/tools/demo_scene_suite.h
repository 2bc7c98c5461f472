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
    const Outcome saved = runXelk("demo --save " + folder_->file("scene"));
    listing_ = saved.out;
    ASSERT_EQ(saved.exitCode, 0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string savedFile(const std::string& name) { return folder_->file("scene/" + name); }
  static std::string scene() { return savedFile("demo.xelk"); }
  // What `demo --save` printed: the files it wrote, one a line.
  static const std::string& savedListing() { return listing_; }

 private:
  static inline TempDir* folder_ = nullptr;
  static inline std::string listing_;
};

}  // namespace tooltest
