// Memory figures of this process, as the kernel reports them in /proc/self/status.
#pragma once

#include <fstream>
#include <string>

namespace corvane::bench {

// A size field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; 0 when it is not there.
inline long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size())) * 1024;
  }
  return 0;
}

}  // namespace corvane::bench
