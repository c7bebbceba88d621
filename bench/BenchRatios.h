#pragma once

// What every benchmark program of the project reports after its run: the
// ratio of each measure to the bare operation that bounds it, as lines
// "name: ratio (limit L)" that bench/run collects.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace vt::bench {

// The console table, and the real time per iteration of every benchmark,
// kept under its full name ("BM_Open/1000000"), under its name without an
// "/iterations:N" suffix, and under its bare function name ("BM_Open").
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const double s = r.real_accumulated_time / double(r.iterations);
      const std::string name = r.benchmark_name();
      m_seconds[name] = s;
      const auto it = name.find("/iterations:");
      if (it != std::string::npos) m_seconds[name.substr(0, it)] = s;
      m_seconds[name.substr(0, name.find('/'))] = s;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "measure: a/b (limit L)"; a measure whose benchmarks did not run
  // prints "nan", which counts as over its limit.
  void ratio(const std::string& measure, const std::string& a, const std::string& b, double limit) {
    const auto ia = m_seconds.find(a), ib = m_seconds.find(b);
    const double r = ia == m_seconds.end() || ib == m_seconds.end() || ib->second <= 0
                         ? std::numeric_limits<double>::quiet_NaN()
                         : ia->second / ib->second;
    std::printf("%s: %.2f (limit %g)\n", measure.c_str(), r, limit);
    std::fflush(stdout);
    if (!(r <= limit)) m_over = true;
  }

  // A ratio of two measured values (memory, counts) against its limit.
  void ratio(const std::string& measure, double a, double b, double limit) {
    const double r = b > 0 ? a / b : std::numeric_limits<double>::quiet_NaN();
    std::printf("%s: %.2f (limit %g)\n", measure.c_str(), r, limit);
    std::fflush(stdout);
    if (!(r <= limit)) m_over = true;
  }

  // A measure in MiB against its limit.
  void mebibytes(const std::string& measure, double mib, double limit) {
    std::printf("%s: %.0f MiB (limit %g)\n", measure.c_str(), mib, limit);
    std::fflush(stdout);
    if (!(mib <= limit)) m_over = true;
  }

  // 1 when a measure was over its limit.
  int exitCode() const { return m_over ? 1 : 0; }

 private:
  std::map<std::string, double> m_seconds;
  bool m_over = false;
};

}  // namespace vt::bench
