// Where hosts find the modules: by their sonames beside the kernel library the program runs
// with, wherever the tree lies, unless XELK_MODULE_DIR names another folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "xelk/module_host.h"

namespace {

// Checks the paths that modulePath builds, with and without XELK_MODULE_DIR. The variable belongs
// to the whole process, so the fixture saves and clears it before each test and puts it back
// afterwards; a variable that was set but empty ends up unset.
class ModulePath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* set = std::getenv("XELK_MODULE_DIR")) saved_ = set;
    unsetenv("XELK_MODULE_DIR");
  }
  void TearDown() override {
    if (saved_.empty()) {
      unsetenv("XELK_MODULE_DIR");
    } else {
      setenv("XELK_MODULE_DIR", saved_.c_str(), 1);
    }
  }
  std::string saved_;
};

TEST_F(ModulePath, NamesModulesBesideTheKernelLibrary) {
  for (const char* file : {XELK_ENGINE_MODULE_FILE, XELK_VIDEO_MODULE_FILE}) {
    const std::string path = xelk::modulePath(file);
    EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  }
  const std::string engine = xelk::modulePath(XELK_ENGINE_MODULE_FILE);
  // Goes beyond the file's existence: the path must name a module that loads and has a function
  // table.
  PPCObject* object = PPCLoadObject(engine.c_str());
  ASSERT_NE(object, nullptr) << engine << ": " << PPCGetLoadError();
  EXPECT_NE(PPCGetObjectFunctionTable(object), nullptr);
  PPCUnLoadObject(object);
}

TEST_F(ModulePath, TheVariableNamesTheFolderInstead) {
  // The folder need not exist, as the path is only compared as text.
  setenv("XELK_MODULE_DIR", "/opt/elsewhere", 1);
  EXPECT_EQ(xelk::modulePath(XELK_ENGINE_MODULE_FILE), "/opt/elsewhere/" XELK_ENGINE_MODULE_FILE);
}

}  // namespace
