// What every benchmark program here shares: a console reporter that also keeps each run's
// time, so ratios to a reference measured in the same run can be printed at the end, and
// the process's memory figures.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace gd::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { Real, Cpu };
  explicit RatioReporter(Clock clock = Clock::Real) : clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        times[r.benchmark_name()] = clock_ == Clock::Real ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of the run named `prefix`, or whose name continues it after a "/" (names carry
  // their options, "AddPhoto/actual_size/min_time:2.000"); 0 when there is none.
  double time(const std::string& prefix) const {
    for (const auto& [name, t] : times)
      if (name == prefix || name.rfind(prefix + "/", 0) == 0) return t;
    return 0.0;
  }

  std::map<std::string, double> times;

 private:
  Clock clock_;
};

// A "Vm...:" figure of /proc/self/status in kB ("VmHWM" the peak, "VmRSS" the current), or 0.
inline long ProcStatusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return 0;
}

}  // namespace gd::bench
