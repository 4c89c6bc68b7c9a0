#pragma once
// Runs a test as on a disc that fills: while a fileSizeLimit lives, the
// files this process writes stop at the given size, and a write past it
// fails (no signal).

#include <csignal>
#include <sys/resource.h>

struct fileSizeLimit {
  rlimit before{};
  void (*handler)(int) = nullptr;
  explicit fileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before);
    handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~fileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
  }
  fileSizeLimit(const fileSizeLimit &) = delete;
  fileSizeLimit &operator=(const fileSizeLimit &) = delete;
};
