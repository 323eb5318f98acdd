#pragma once
// The memory the benchmark process holds, as Linux tells it in
// /proc/self/status: the peak so far, and the peak one piece of work took
// above what the process held before it.

#include <fstream>
#include <string>

namespace tdx::bench {

// A "VmRSS"-like field of the status in KiB; `missing` where there is none.
inline long statusKiB(const char* field, long missing = 0) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return missing;
}

// The peak resident size of the process so far (VmHWM); -1 unknown.
inline long peakKiB() { return statusKiB("VmHWM", -1); }

// Made before the work: resets the peak to the current size. extraKiB()
// after it is the peak the work took above what the process held.
class PeakMeter {
 public:
  PeakMeter() {
    std::ofstream("/proc/self/clear_refs") << "5";
    before_ = statusKiB("VmRSS");
  }
  long extraKiB() const { return statusKiB("VmHWM") - before_; }

 private:
  long before_ = 0;
};

}  // namespace tdx::bench
