// Where a subcommand of the xelk tool writes: a file it creates, or standard output, for "-"
// and for any path naming the file standard output already is (/dev/stdout, /proc/self/fd/1,
// the file it was redirected to).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace xelk::tools {

// True for "-" and for a path naming the same file (device and inode) as standard output.
bool isStandardOutput(const std::string& path);

// Refuses, with a CommandError naming `output`, an output that is the same file (device and
// inode) as `input`: writing it would destroy the input while it is read, or feed the output
// back in without end. Standard output counts as the file it is.
void refuseOutputOverInput(const std::string& input, const std::string& output);

// True when `path` ends in `extension` (such as ".y4m"), letters compared without case.
bool hasExtension(std::string_view path, std::string_view extension);

// Tells that the file at `path` has been written, as its absolute path on a line of its own,
// at once: on standard output, or on standard error when the file is standard output (nothing
// for "-", which names no file).
void reportWritten(const std::string& path);

class OutputFile {
 public:
  // Standard output when isStandardOutput(path), else the file created anew; throws
  // CommandError naming the path when it cannot be created.
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() const { return stream_; }
  // Ends the writing; throws CommandError naming the path when not all of it was written.
  void close();

 private:
  std::string path_;
  std::FILE* stream_;
  bool standard_;
};

}  // namespace xelk::tools
