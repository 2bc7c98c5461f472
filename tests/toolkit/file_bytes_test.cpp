// Files read whole, but never more of them than the caller can use: the limit holds exactly,
// for files of a known size and for devices that never end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/file_bytes.h"

namespace {

using xelk::tools::CommandError;
using xelk::tools::readFileBytes;

// Checks reading against real files and devices. A test asks the fixture for a file of a given
// size, then either compares the bytes read with the same formula that wrote them, or turns the
// thrown error into one string and compares it whole, name and reason together. Paths handed out
// are remembered and removed when the fixture is destroyed; the process number in their names
// keeps parallel runs apart.
class FileBytes : public testing::Test {
 protected:
  std::string file(const std::string& name, size_t size) {
    const std::string path = (std::filesystem::temp_directory_path() / (prefix_ + name)).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // The values repeat every 251 bytes, which does not divide a power of two, so a lost or
    // swapped block shows: byte 65536 is 175, while byte 0 is 0.
    for (size_t i = 0; i < size; ++i) std::fputc(int(i * 7 % 251), out);
    std::fclose(out);
    written_.push_back(path);
    return path;
  }
  ~FileBytes() override {
    // A path is listed once per size written to it; remove just returns false for a file already
    // gone.
    for (const std::string& path : written_) std::filesystem::remove(path);
  }

  // The reason of the failure, with the file's name, or "" when it was read.
  static std::string failure(const std::string& path, size_t limit) {
    try {
      readFileBytes(path, limit);
    } catch (const CommandError& error) {
      return error.file() + ": " + error.what();
    }
    return "";
  }

 private:
  std::string prefix_ = "xelk-file-bytes-" + std::to_string(::getpid()) + "-";
  std::vector<std::string> written_;
};

TEST_F(FileBytes, AFileUpToTheLimitIsReadWholeInOrder) {
  // The limit equals the size each time, so these reads sit exactly on the boundary, the empty
  // file with limit 0 included.
  for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(200001)}) {
    const std::string path = file("whole", size);
    const std::vector<uint8_t> bytes = readFileBytes(path, size);
    ASSERT_EQ(bytes.size(), size);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], i * 7 % 251) << size << " at " << i;
  }
}

TEST_F(FileBytes, OneByteMoreThanTheLimitIsRefusedNamingTheFile) {
  for (size_t limit : {size_t(0), size_t(10), size_t(65536), size_t(131071)}) {
    const std::string path = file("long", limit + 1);
    EXPECT_EQ(failure(path, limit), path + ": larger than " + std::to_string(limit) + " bytes");
  }
}

TEST_F(FileBytes, AnEndlessDeviceStopsAtTheLimit) {
  EXPECT_EQ(failure("/dev/zero", 100000), "/dev/zero: larger than 100000 bytes");
}

TEST_F(FileBytes, MissingFilesAndFoldersGiveTheSystemsReason) {
  const std::string missing = (std::filesystem::temp_directory_path() / "xelk-no-such-file").string();
  EXPECT_EQ(failure(missing, 10), missing + ": cannot open: No such file or directory");
  const std::string folder = std::filesystem::temp_directory_path().string();
  // A folder can be opened for reading and fails at the first read, hence "cannot read" here.
  EXPECT_EQ(failure(folder, 10), folder + ": cannot read: Is a directory");
}

}  // namespace
