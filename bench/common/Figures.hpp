#pragma once
// Figures of one benchmark case over several runs: the median rate or
// latency, with every message counted, so a rate that lost messages shows it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qz_bench {

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A burst: messages per second at the receiver, from the writer's first write
// to the last arrival.
struct Burst {
  long sent = 0;
  long delivered = 0;
  double msgs_per_s = 0;
  bool acked = true;  // a DDS writer's wait for acknowledgements returned in time
};

// Round trips, one message in flight.
struct RoundTrips {
  long sent = 0;
  long delivered = 0;
  double p50_us = 0;
  double p99_us = 0;
};

struct BurstRuns {
  std::vector<Burst> runs;
  long Sent() const { return Sum(&Burst::sent); }
  long Delivered() const { return Sum(&Burst::delivered); }
  bool Lossless() const { return Delivered() == Sent() && !runs.empty(); }
  std::size_t AckedRuns() const {
    return static_cast<std::size_t>(
        std::count_if(runs.begin(), runs.end(), [](const Burst& run) { return run.acked; }));
  }
  bool AllAcked() const { return AckedRuns() == runs.size(); }
  double MedianRate() const {
    std::vector<double> rates;
    for (const auto& run : runs) rates.push_back(run.msgs_per_s);
    return Median(rates);
  }
  // "delivered/sent" over every run.
  std::string Counts() const { return std::to_string(Delivered()) + "/" + std::to_string(Sent()); }

 private:
  long Sum(long Burst::*field) const {
    long total = 0;
    for (const auto& run : runs) total += run.*field;
    return total;
  }
};

struct RoundTripRuns {
  std::vector<RoundTrips> runs;
  long Sent() const {
    long total = 0;
    for (const auto& run : runs) total += run.sent;
    return total;
  }
  long Delivered() const {
    long total = 0;
    for (const auto& run : runs) total += run.delivered;
    return total;
  }
  double MedianP50() const { return MedianOf(&RoundTrips::p50_us); }
  double MedianP99() const { return MedianOf(&RoundTrips::p99_us); }
  std::string Counts() const { return std::to_string(Delivered()) + "/" + std::to_string(Sent()); }

 private:
  double MedianOf(double RoundTrips::*field) const {
    std::vector<double> values;
    for (const auto& run : runs) values.push_back(run.*field);
    return Median(values);
  }
};

inline const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace qz_bench
