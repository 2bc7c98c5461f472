/*
 * Decides by device and inode, not by spelling, where output goes, then opens, closes and
 * announces it. Opening a file empties it, so refuseOutputOverInput() has to run before an
 * OutputFile is built on that path. reportWritten() does not check the content, so it belongs
 * after a close() that did not throw.
 */
#include "toolkit/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "toolkit/command_error.h"

namespace xelk::tools {

bool isStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat named {}, standard {};
  return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &standard) == 0 &&
         named.st_dev == standard.st_dev && named.st_ino == standard.st_ino;
}

void refuseOutputOverInput(const std::string& input, const std::string& output) {
  struct stat read {}, written {};
  if (stat(input.c_str(), &read) != 0) return;  // opening the input reports it
  const bool exists = output == "-" ? fstat(STDOUT_FILENO, &written) == 0
                                    : stat(output.c_str(), &written) == 0;
  if (exists && read.st_dev == written.st_dev && read.st_ino == written.st_ino) {
    throw CommandError(output, "is the input " + input + "; choose another output");
  }
}

bool hasExtension(std::string_view path, std::string_view extension) {
  // Without this the subtraction below would wrap for a path shorter than the extension.
  if (path.size() < extension.size()) return false;
  const std::string_view end = path.substr(path.size() - extension.size());
  for (size_t i = 0; i < end.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(end[i])) !=
        std::tolower(static_cast<unsigned char>(extension[i]))) {
      return false;
    }
  }
  return true;
}

void reportWritten(const std::string& path) {
  if (path == "-") return;
  // The line must not land among the data when the path names standard output.
  std::FILE* stream = isStandardOutput(path) ? stderr : stdout;
  std::fprintf(stream, "%s\n", printable(std::filesystem::absolute(path).string()).c_str());
  std::fflush(stream);
}

OutputFile::OutputFile(const std::string& path)
    : path_(path), standard_(isStandardOutput(path)) {
  stream_ = standard_ ? stdout : std::fopen(path.c_str(), "wb");
  if (stream_ == nullptr) throw CommandError(path, std::string("cannot create: ") + std::strerror(errno));
}

OutputFile::~OutputFile() {
  // Finds a stream still open only when close() did not run; a failure here goes unreported.
  if (stream_ != nullptr && !standard_) std::fclose(stream_);
}

void OutputFile::close() {
  // The reason of a write that failed earlier is gone; the closing's own failure has one.
  const bool writeFailed = std::ferror(stream_) != 0;
  // Cleared so that a value left by an earlier call is not taken for the reason of this one.
  errno = 0;
  const bool closeFailed = (standard_ ? std::fflush(stream_) : std::fclose(stream_)) != 0;
  const int error = errno;
  // fclose() gives up the stream even when it fails, so the pointer is cleared before the throws
  // to keep the destructor from closing it again.
  stream_ = nullptr;
  if (closeFailed && error != 0) throw CommandError(path_, std::string("cannot write: ") + std::strerror(error));
  if (closeFailed || writeFailed) throw CommandError(path_, "cannot write");
}

}  // namespace xelk::tools
