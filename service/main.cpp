// k3drawd: the draw data service.
#include <signal.h>
#include <sys/resource.h>

#include <iostream>
#include <string>
#include <vector>

#include "service/CommandLine.h"

int main(int argc, char** argv) {
  // Signals are taken by sigwait below, so every thread started later must block them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Many keep-alive clients need many descriptors.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  const std::vector<std::string> args(argv + 1, argv + argc);
  return k3::drawd::runCommandLine(args, std::cout, std::cerr, [&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
  });
}
