// Where the tool writes: "-" and every name of the file standard output is (by device and
// inode, however it is named) mean standard output; extensions are matched in any case.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "toolkit/output_file.h"

namespace {

using xelk::tools::hasExtension;
using xelk::tools::isStandardOutput;

// Standard output sent to a file of the test's own while it lives.
class RedirectedStandardOutput {
 public:
  explicit RedirectedStandardOutput(const std::string& path) : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, STDOUT_FILENO);
    close(file);
  }
  ~RedirectedStandardOutput() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(OutputFile, StandardOutputIsKnownByEveryNameOfItsFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string target = (folder / ("xelk-stdout-" + std::to_string(getpid()))).string();
  const std::string other = target + "-other";
  const std::string link = target + "-link";
  std::FILE* created = std::fopen(other.c_str(), "w");
  std::fclose(created);
  {
    RedirectedStandardOutput redirected(target);
    std::filesystem::create_hard_link(target, link);
    EXPECT_TRUE(isStandardOutput("-"));
    EXPECT_TRUE(isStandardOutput(target));
    EXPECT_TRUE(isStandardOutput(link));
    EXPECT_TRUE(isStandardOutput("/dev/stdout"));
    EXPECT_TRUE(isStandardOutput("/proc/self/fd/1"));
    EXPECT_FALSE(isStandardOutput(other));
    EXPECT_FALSE(isStandardOutput(target + "-missing"));
    EXPECT_FALSE(isStandardOutput("/dev/stderr")) << "standard error is another file here";
  }
  for (const std::string& path : {target, other, link}) std::filesystem::remove(path);
}

TEST(OutputFile, ExtensionsMatchInAnyCase) {
  const struct {
    const char* path;
    const char* extension;
    bool matches;
  } cases[] = {
      {"out.y4m", ".y4m", true},  {"OUT.Y4M", ".y4m", true}, {"a/b.YuV", ".yuv", true},
      {"frame%04d.PNG", ".png", true}, {"out.y4m.tmp", ".y4m", false}, {"y4m", ".y4m", false},
      {"outy4m", ".y4m", false},  {"", ".y4m", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasExtension(c.path, c.extension), c.matches) << c.path;
}

}  // namespace
