// A file the map loaders read, closed on every return.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

using ReadFile = std::unique_ptr<std::FILE, FileCloser>;

// The named file opened for reading bytes (mode "rb"); null when it cannot be opened.
inline ReadFile openToRead(const char* name) { return ReadFile(std::fopen(name, "rb")); }
