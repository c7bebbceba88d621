#pragma once

// What every benchmark program of the project reports: the ratio of each
// measure to the bare operation that bounds it, as lines
//   "name: ratio (limit L) spread LO-HI over N pairs, ours T, bare T"
// that bench/run collects.
//
// A ratio is measured from interleaved runs of its two sides: bare, ours,
// bare, ours ..., each run a whole Google Benchmark run of one side (its
// set-up, then its timed iterations). Each pair of neighbouring runs gives
// one ratio, both sides having met the same load of the machine; the
// measure is the median of those ratios and the spread their range. A
// build or another job beside the run slows both sides of a pair alike, so
// the verdict holds still where the ratio of two runs made minutes apart
// would not.
//
// Use: register the benchmarks as usual (BENCHMARK(BM_Import), with
// ->Iterations(n) when a run of the default length would be too long),
// then in main, after benchmark::Initialize:
//   vt::bench::RatioReporter reporter;
//   reporter.ratio("exchange_import", "BM_Import", "BM_ImportBare", 2);
//   benchmark::Shutdown();
//   return reporter.exitCode();
// No benchmark::RunSpecifiedBenchmarks() of the whole set is needed: each
// ratio runs its two sides itself. The environment variable VANTU_BENCH,
// when set, keeps only the measures whose names start with one of its
// comma-separated prefixes ("server.import,lists.").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace vt::bench {

// Pairs of runs behind a ratio, besides the first run of each side, which
// warms caches, connections and the server's plans and is not counted.
constexpr int kPairs = 7;

// "12.3 ms" for a time in seconds.
inline std::string timeText(double s) {
  char buf[40];
  if (!(s >= 0)) return "nan";
  if (s >= 1) std::snprintf(buf, sizeof buf, "%.2f s", s);
  else if (s >= 1e-3) std::snprintf(buf, sizeof buf, "%.1f ms", s * 1e3);
  else std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
  return buf;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  RatioReporter() {
    if (const char* only = std::getenv("VANTU_BENCH")) {
      std::string s = only;
      for (size_t at = 0; at <= s.size();) {
        const size_t comma = std::min(s.find(',', at), s.size());
        if (comma > at) m_only.push_back(s.substr(at, comma - at));
        at = comma + 1;
      }
    }
  }

  bool ReportContext(const Context&) override { return true; }

  // One line per run on the console (standard error, so that standard
  // output holds the measures only), and its real time per iteration kept.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      m_last.error = r.error_occurred;
      m_last.why = r.error_occurred ? r.error_message : std::string();
      m_last.seconds = r.iterations > 0 ? r.real_accumulated_time / double(r.iterations) : 0;
      m_last.ran = true;
      std::fprintf(stderr, "  %-44s %10s  x%lld%s%s\n", r.benchmark_name().c_str(), timeText(m_last.seconds).c_str(),
                   static_cast<long long>(r.iterations), r.error_occurred ? "  ERROR: " : "",
                   r.error_occurred ? r.error_message.c_str() : "");
    }
  }

  // Whether a measure of this name is to run (VANTU_BENCH).
  bool wanted(const std::string& measure) const {
    if (m_only.empty()) return true;
    for (const std::string& p : m_only) {
      if (measure.compare(0, p.size(), p) == 0) return true;
    }
    return false;
  }

  // Measures `ours` against `bare` (benchmark names, with their arguments:
  // "BM_Open/1000000"): a warming run of each, then `pairs` pairs of runs,
  // bare first, and prints the median of the pairs' ratios against
  // `limit`. A side that did not run, or reported an error, voids the
  // measure: it prints "failed" with the side and why, which counts as
  // over any limit.
  void ratio(const std::string& measure, const std::string& ours, const std::string& bare, double limit,
             int pairs = kPairs) {
    if (!wanted(measure)) return;
    std::fprintf(stderr, "== %s\n", measure.c_str());
    std::vector<double> ratios, oursTimes, bareTimes;
    bool failed = false;
    std::string why;
    for (int i = -1; i < pairs && !failed; ++i) {
      const double b = runOne(bare);
      if (!(b > 0)) why = bare + ": " + lastProblem();
      const double o = b > 0 ? runOne(ours) : -1;
      if (b > 0 && !(o > 0)) why = ours + ": " + lastProblem();
      if (!(b > 0) || !(o > 0)) {
        failed = true;
        break;
      }
      if (i < 0) continue;
      ratios.push_back(o / b);
      oursTimes.push_back(o);
      bareTimes.push_back(b);
    }
    if (failed) {
      std::printf("%s: failed (limit %g) %s\n", measure.c_str(), limit, why.c_str());
      std::fflush(stdout);
      m_over = true;
      return;
    }
    const double r = median(ratios);
    const double lo = *std::min_element(ratios.begin(), ratios.end());
    const double hi = *std::max_element(ratios.begin(), ratios.end());
    std::printf("%s: %.2f (limit %g) spread %.2f-%.2f over %d pairs, ours %s, bare %s\n", measure.c_str(), r, limit, lo,
                hi, int(ratios.size()), timeText(median(oursTimes)).c_str(), timeText(median(bareTimes)).c_str());
    std::fflush(stdout);
    if (!(r <= limit)) m_over = true;
  }

  // A ratio of two measured values (memory, counts, times measured by the
  // caller) against its limit.
  void ratio(const std::string& measure, double a, double b, double limit) {
    if (!wanted(measure)) return;
    const double r = b > 0 ? a / b : std::numeric_limits<double>::quiet_NaN();
    std::printf("%s: %.2f (limit %g)\n", measure.c_str(), r, limit);
    std::fflush(stdout);
    if (!(r <= limit)) m_over = true;
  }

  // A ratio of medians the caller measured in its own interleaved pairs
  // (whole processes, say), printed as ratio() prints its own.
  void pairs(const std::string& measure, const std::vector<double>& ours, const std::vector<double>& bare,
             double limit) {
    if (!wanted(measure)) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < bare.size(); ++i) {
      if (bare[i] > 0) ratios.push_back(ours[i] / bare[i]);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double r = ratios.size() == ours.size() && !ratios.empty() ? median(ratios) : nan;
    const double lo = ratios.empty() ? nan : *std::min_element(ratios.begin(), ratios.end());
    const double hi = ratios.empty() ? nan : *std::max_element(ratios.begin(), ratios.end());
    std::printf("%s: %.2f (limit %g) spread %.2f-%.2f over %d pairs, ours %s, bare %s\n", measure.c_str(), r, limit, lo,
                hi, int(ratios.size()), timeText(median(ours)).c_str(), timeText(median(bare)).c_str());
    std::fflush(stdout);
    if (!(r <= limit)) m_over = true;
  }

  // A measure in MiB against its limit.
  void mebibytes(const std::string& measure, double mib, double limit) {
    if (!wanted(measure)) return;
    std::printf("%s: %.0f MiB (limit %g)\n", measure.c_str(), mib, limit);
    std::fflush(stdout);
    if (!(mib <= limit)) m_over = true;
  }

  // 1 when a measure was over its limit.
  int exitCode() const { return m_over ? 1 : 0; }

 private:
  // Runs one registered benchmark (its name with arguments, whatever
  // suffixes its registration adds) once; its seconds per iteration, or -1
  // when it did not run or failed.
  double runOne(const std::string& name) {
    m_last = Last{};
    benchmark::RunSpecifiedBenchmarks(this, "^" + name + "(/iterations:[0-9]+|/min_time:[0-9.]+|/real_time)*$");
    if (!m_last.ran || m_last.error) return -1;
    return m_last.seconds;
  }

  // Why the last run gave no time.
  std::string lastProblem() const {
    if (!m_last.ran) return "did not run";
    return m_last.why.empty() ? "no time measured" : m_last.why;
  }

  struct Last {
    bool ran = false;
    bool error = false;
    std::string why;  // the side's error
    double seconds = 0;
  };
  Last m_last;
  std::vector<std::string> m_only;
  bool m_over = false;
};

}  // namespace vt::bench
