#pragma once
// Enumerations with the names and values zenoh-c gives them (global C enums),
// re-exported under the zenoh-cpp aliases.
#include <cstdint>

typedef enum z_sample_kind_t { Z_SAMPLE_KIND_PUT = 0, Z_SAMPLE_KIND_DELETE = 1 } z_sample_kind_t;

typedef enum z_priority_t {
  Z_PRIORITY_REAL_TIME = 1,
  Z_PRIORITY_INTERACTIVE_HIGH = 2,
  Z_PRIORITY_INTERACTIVE_LOW = 3,
  Z_PRIORITY_DATA_HIGH = 4,
  Z_PRIORITY_DATA = 5,
  Z_PRIORITY_DATA_LOW = 6,
  Z_PRIORITY_BACKGROUND = 7,
} z_priority_t;
#define Z_PRIORITY_DEFAULT Z_PRIORITY_DATA

typedef enum z_congestion_control_t {
  Z_CONGESTION_CONTROL_BLOCK = 0,
  Z_CONGESTION_CONTROL_DROP = 1,
} z_congestion_control_t;
#define Z_CONGESTION_CONTROL_DEFAULT Z_CONGESTION_CONTROL_DROP

typedef enum z_query_target_t {
  Z_QUERY_TARGET_BEST_MATCHING = 0,
  Z_QUERY_TARGET_ALL = 1,
  Z_QUERY_TARGET_ALL_COMPLETE = 2,
} z_query_target_t;
#define Z_QUERY_TARGET_DEFAULT Z_QUERY_TARGET_BEST_MATCHING

typedef enum z_consolidation_mode_t {
  Z_CONSOLIDATION_MODE_AUTO = -1,
  Z_CONSOLIDATION_MODE_NONE = 0,
  Z_CONSOLIDATION_MODE_MONOTONIC = 1,
  Z_CONSOLIDATION_MODE_LATEST = 2,
} z_consolidation_mode_t;
#define Z_CONSOLIDATION_MODE_DEFAULT Z_CONSOLIDATION_MODE_AUTO

typedef enum z_reliability_t { Z_RELIABILITY_BEST_EFFORT = 0, Z_RELIABILITY_RELIABLE = 1 } z_reliability_t;
#define Z_RELIABILITY_DEFAULT Z_RELIABILITY_RELIABLE

// Which sessions a publication may reach: any, only this session's own
// subscribers, or only remote ones.
typedef enum zc_locality_t { ZC_LOCALITY_ANY = 0, ZC_LOCALITY_SESSION_LOCAL = 1, ZC_LOCALITY_REMOTE = 2 } zc_locality_t;

typedef enum z_whatami_t { Z_WHATAMI_ROUTER = 1, Z_WHATAMI_PEER = 2, Z_WHATAMI_CLIENT = 4 } z_whatami_t;

namespace zenoh {
using SampleKind = ::z_sample_kind_t;
using Priority = ::z_priority_t;
using CongestionControl = ::z_congestion_control_t;
using QueryTarget = ::z_query_target_t;
using ConsolidationMode = ::z_consolidation_mode_t;
using Reliability = ::z_reliability_t;
using WhatAmI = ::z_whatami_t;
using Locality = ::zc_locality_t;

/// How replies of one get are consolidated by the querier.
struct QueryConsolidation {
  ConsolidationMode mode = Z_CONSOLIDATION_MODE_DEFAULT;
  QueryConsolidation() = default;
  QueryConsolidation(ConsolidationMode m) : mode(m) {}  // NOLINT: implicit like zenoh-cpp
};
}  // namespace zenoh
