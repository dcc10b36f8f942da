#pragma once
// One burst or one round-trip series between two peer processes that speak
// the peers' command line (plain_cyclone.c documents it).

#include <string>
#include <vector>

#include "Figures.hpp"
#include "PeerProcess.hpp"

namespace qz_bench {

// Starts the reader, then the writer; the writer's first write starts the
// clock, the reader's last arrival stops it.
inline Burst RunBurst(const std::vector<std::string>& reader_argv,
                      const std::vector<std::string>& writer_argv) {
  PeerProcess reader(reader_argv);
  reader.WaitFor("ready");
  PeerProcess writer(writer_argv);
  auto written = writer.Result();
  auto read = reader.Result();
  Burst burst;
  burst.sent = static_cast<long>(written["sent"]);
  burst.delivered = static_cast<long>(read["delivered"]);
  burst.acked = written["acked"] == 1;
  const double seconds = (read["last_ns"] - written["start_ns"]) / 1e9;
  burst.msgs_per_s =
      burst.delivered > 0 && seconds > 0 ? static_cast<double>(burst.delivered) / seconds : 0;
  return burst;
}

inline RoundTrips RunRoundTrips(const std::vector<std::string>& echo_argv,
                                const std::vector<std::string>& ping_argv) {
  PeerProcess echo(echo_argv);
  echo.WaitFor("ready");
  PeerProcess ping(ping_argv);
  auto result = ping.Result();
  RoundTrips trips;
  trips.sent = static_cast<long>(result["sent"]);
  trips.delivered = static_cast<long>(result["delivered"]);
  trips.p50_us = result["p50_ns"] / 1000;
  trips.p99_us = result["p99_ns"] / 1000;
  return trips;
}

}  // namespace qz_bench
