#pragma once
// The console report of Google Benchmark that also keeps each benchmark's
// real time per iteration, for the ratios a benchmark prints against its
// baseline run in the same process: by function name, or by the full name
// where the arguments tell runs apart ("BM_Uvparaladd/server:1/iterations:3").

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tdx::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  enum class Key { FunctionName, FullName };
  explicit RatioReporter(Key key = Key::FunctionName) : key_(key) {}

  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration)
        times[key_ == Key::FullName ? r.benchmark_name() : r.run_name.function_name] = r.GetAdjustedRealTime();
  }

 private:
  Key key_;
};

}  // namespace tdx::bench
