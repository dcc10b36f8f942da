/*
 * Fills a context's domain id, discovery range, static peers and enclave from the init options and
 * environment variables. Odd values are warned about through the "rcl" logger, while a bad domain
 * id or enclave throws with the prefix "failed to initialize rcl". read_init_environment runs the
 * readers in a fixed order: domain id first, then ROS_LOCALHOST_ONLY (jazzy builds only), which
 * can override the discovery settings, then range and peers, and the enclave check last. Because
 * of that order, a rejected enclave throws only after the other fields have already been written.
 */
#include "init_environment.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console_log.hpp"
#include "distro.hpp"
#include "errors.hpp"
#include "names.hpp"

namespace qz_rcl
{

namespace
{

constexpr const char * kInitPrefix = "failed to initialize rcl";

std::string env_or_empty(const char * name)
{
  const char * value = std::getenv(name);
  // An unset variable and one set to an empty value both give an empty string, so every reader
  // treats them alike.
  return value == nullptr ? std::string() : std::string(value);
}

void warn_rcl(const std::string & message)
{
  const LogRecordLocation location{"", "./src/rcl/init.c", 0};
  log_message(&location, LogSeverity::Warn, "rcl", message);
}

// strtoul semantics: leading blanks and a 0x/0 prefix are accepted, and so
// is trailing junk after a number ("5abc" is 5).
std::size_t read_domain_id()
{
  const std::string text = env_or_empty("ROS_DOMAIN_ID");
  if (text.empty()) {
    return 0;
  }
  char * end = nullptr;
  // errno is cleared so that the ERANGE test below reflects only this strtoul call.
  errno = 0;
  const unsigned long number = std::strtoul(text.c_str(), &end, 0);  // NOLINT(runtime/int)
  // A zero result with characters left over means nothing was parsed: "abc" and "0abc" are both
  // rejected, while "0" passes because end reaches the terminator.
  if (number == 0UL && *end != '\0') {
    throw_rcl_error(
      {rclcpp::exceptions::RCL_RET_ERROR,
       "ROS_DOMAIN_ID is not an integral number",
       {"./src/rcl/domain_id.c", 49}},
      kInitPrefix);
  }
  // ULONG_MAX together with ERANGE means the text overflowed; the SIZE_MAX test covers platforms
  // where unsigned long is wider than size_t.
  if ((number == ULONG_MAX && errno == ERANGE) || number > SIZE_MAX) {
    throw_rcl_error(
      {rclcpp::exceptions::RCL_RET_ERROR,
       "ROS_DOMAIN_ID is out of range",
       {"./src/rcl/domain_id.c", 53}},
      kInitPrefix);
  }
  return static_cast<std::size_t>(number);
}

DiscoveryRange read_discovery_range()
{
  const std::string text = env_or_empty("ROS_AUTOMATIC_DISCOVERY_RANGE");
  // The comparison is case-sensitive, so "subnet" is not accepted here and ends in the warning
  // below.
  if (text.empty() || text == "SUBNET") {
    return DiscoveryRange::Subnet;
  }
  if (text == "OFF") {
    return DiscoveryRange::Off;
  }
  if (text == "LOCALHOST") {
    return DiscoveryRange::Localhost;
  }
  if (text == "SYSTEM_DEFAULT") {
    return DiscoveryRange::SystemDefault;
  }
  // Any unrecognised value is warned about and then treated as Localhost rather than rejected.
  warn_rcl(
    "Invalid value '" + text +
    "' specified for 'ROS_AUTOMATIC_DISCOVERY_RANGE', "
    "assuming localhost only");
  return DiscoveryRange::Localhost;
}

std::vector<std::string> read_static_peers()
{
  constexpr std::size_t kMaxPeerLength = 255;
  std::vector<std::string> peers;
  const std::string text = env_or_empty("ROS_STATIC_PEERS");
  std::size_t start = 0;
  // Using <= lets the segment after the last ';' be handled. For "a;;b": "a" is kept, the empty
  // middle segment is dropped, "b" is kept, and start becomes 5 > 4, which ends the loop. An empty
  // text yields one empty segment and no peers.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string peer = text.substr(start, end - start);
    // Segments over 255 characters are skipped with a warning; empty segments are dropped
    // silently.
    if (peer.size() > kMaxPeerLength) {
      warn_rcl(
        "Static peer " + peer +
        " specified to 'ROS_STATIC_PEERS' is too long (maximum of 255); "
        "skipping");
    } else if (!peer.empty()) {
      peers.push_back(peer);
    }
    start = end + 1;
  }
  return peers;
}

// The enclave follows the namespace rules, reported as a "context name".
void validate_enclave(const std::string & enclave)
{
  constexpr std::size_t kEnclaveMaxLength = 255;
  std::optional<NameViolation> violation = validate_namespace(enclave);
  std::string reason;
  std::size_t index = 0;
  // Violations whose message starts with "namespace should not" are not reported as they stand;
  // the enclave's own 255 limit is checked instead. Every other violation is reported with the
  // leading word "namespace" replaced by "context name", keeping the original index.
  if (violation && std::string_view(violation->message).rfind("namespace should not", 0) != 0) {
    reason =
      "context name" + std::string(violation->message).substr(std::string("namespace").size());
    index = violation->index;
  } else if (enclave.size() > kEnclaveMaxLength) {
    reason = "context name should not exceed '255'";
    // The reported index is 254, the last position within the limit.
    index = kEnclaveMaxLength - 1;
  } else {
    return;
  }
  throw_rcl_error(
    {rclcpp::exceptions::RCL_RET_ERROR,
     "Enclave name is not valid: '" + reason + "'. Invalid index: " + std::to_string(index),
     {"./src/rcl/init.c", 286}},
    kInitPrefix);
}

}  // namespace

void read_init_environment(const rclcpp::InitOptions & options, RclContext & context)
{
  // A domain id set in the options takes precedence over ROS_DOMAIN_ID, which is then never read.
  context.domain_id = options.domain_id_is_set() ? options.get_domain_id() : read_domain_id();

  // Jazzy still honours the deprecated switch; later distributions ignore it.
  bool localhost_only = false;
  if constexpr (!kDistroIsLyrical) {
    const std::string localhost = env_or_empty("ROS_LOCALHOST_ONLY");
    if (!localhost.empty()) {
      warn_rcl(
        "ROS_LOCALHOST_ONLY is deprecated but still honored if it is enabled. "
        "Use ROS_AUTOMATIC_DISCOVERY_RANGE and ROS_STATIC_PEERS instead.");
      // Only the first character counts: "1" and "10" enable localhost-only, but "true" does not.
      localhost_only = localhost[0] == '1';
      warn_rcl(
        localhost_only
          ? "'localhost_only' is enabled, 'automatic_discovery_range' and 'static_peers' will be "
            "ignored."
          : "'localhost_only' is disabled, 'automatic_discovery_range' and 'static_peers' will be "
            "used.");
    }
  }
  if (localhost_only) {
    context.discovery_range = DiscoveryRange::Localhost;
    // Peers are cleared on both branches, so a context filled earlier keeps none of its old peers.
    context.static_peers.clear();
  } else {
    context.discovery_range = read_discovery_range();
    context.static_peers.clear();
    // With discovery Off, ROS_STATIC_PEERS is not read and the peer list stays empty.
    if (context.discovery_range != DiscoveryRange::Off) {
      context.static_peers = read_static_peers();
    }
  }

  // Without an enclave in the global arguments the root "/" is used and validated like any other
  // enclave.
  context.enclave = context.global_arguments.enclave.value_or("/");
  validate_enclave(context.enclave);
}

}  // namespace qz_rcl
