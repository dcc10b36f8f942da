#pragma once
// One line on standard error per event, prefixed so it is clear where it comes from.
#include <string_view>

#include "qz_bounded_log/bounded_log.hpp"

namespace zenoh::transport {

void log_line(std::string_view text);

/// Lines about single connections, which any local process can cause by the
/// thousand, go through a bounded log (a few a second, then one summary line).
using qz_bounded_log::BoundedLog;

/// Connections refused or given up before they became sessions.
BoundedLog& refusal_log();
/// Events of established links: failures, expiry, input dropped.
BoundedLog& link_log();
/// Exceptions escaping user callbacks, which run once per sample, query or reply.
BoundedLog& callback_log();

}  // namespace zenoh::transport
