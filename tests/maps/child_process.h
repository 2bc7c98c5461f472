// Runs a piece of a test in a child process, so that a crash, a double free or an exhausted
// address space ends the child and is reported instead of ending the test program.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace maptest {

// `body` runs in a forked child and returns what it found wrong (empty when nothing). Returns
// that text, or how the child ended when it did not return.
inline std::string runInChild(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "no child process";
  if (pid == 0) {
    close(channel[0]);
    std::string found;
    try {
      found = body();
    } catch (...) {
      found = "exception in the child";
    }
    ssize_t written = 0;
    while (written < static_cast<ssize_t>(found.size())) {
      const ssize_t n = write(channel[1], found.data() + written, found.size() - written);
      if (n <= 0) break;
      written += n;
    }
    _exit(found.empty() ? 0 : 1);  // no exit handlers: the child's leaks are the parent's too
  }
  close(channel[1]);
  std::string found;
  char buffer[256];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0) found.append(buffer, static_cast<size_t>(n));
  close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return found + "child killed by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && found.empty()))
    return "child exited with " + std::to_string(WEXITSTATUS(status));
  return found;
}

// Lets the process map at most `headroom` more bytes than it has mapped now, so that larger
// allocations fail. False when the limit cannot be set.
inline bool limitAddressSpace(size_t headroom) {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return false;
  unsigned long pages = 0;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  if (!read) return false;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
  const rlimit value{limit, limit};
  return setrlimit(RLIMIT_AS, &value) == 0;
}

// Takes every block of `bytes` the heap still gives (call it after limitAddressSpace), so
// that allocations of that size or more fail while smaller ones may still be served. The
// blocks are never returned: the child ends with them.
inline void exhaustHeapAbove(size_t bytes) {
  static void* held[1 << 14];  // static, so holding them needs no allocation
  for (void*& block : held) {
    if (!(block = std::malloc(bytes))) break;
  }
}

}  // namespace maptest
