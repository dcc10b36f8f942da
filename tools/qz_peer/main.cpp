// qz_peer: a peer application for the bridge, from the command line. It
// speaks the control protocol (info, shutdown, create and remove channels),
// puts data messages given in protobuf text format and prints what arrives.

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "MessageText.hpp"
#include "NumberedText.hpp"
#include "PeerLink.hpp"
#include "qz_zenoh_shared/control_messages.pb.h"
#include "qz_zenoh_shared/data_messages.pb.h"

namespace {

using namespace qz_peer;

// Exit statuses returned by main; kExitUsage covers both bad command lines and
// std::invalid_argument thrown while a command runs, such as a missing argument or an unknown
// message type.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;     // the bridge answered with a non-success status
constexpr int kExitErrorReply = 4;  // the bridge answered with a Zenoh error reply
constexpr int kExitNoReply = 5;     // nothing (or not enough) arrived in time

// Printed on -h/--help and, together with the error, whenever option parsing fails; the Peer stage
// prints only the error.
const char* const kUsage = R"(usage: qz_peer [options] COMMAND [ARGS]
options:
  --connect ENDPOINT   bridge's Zenoh endpoint (default tcp/127.0.0.1:7447)
  --bridge ID          bridge id (default: ask "qz/*/control/info" and take the first)
  --timeout SECONDS    how long to wait for replies or samples (default 10)
  --request-id N       request_id of a control request (default 1)
  --reliability TEXT, --durability TEXT, --depth N   QoS of a create
  --count N            put: how many times; listen: how many messages (default 1)
  --interval-ms N      put: pause between puts (default 100)
  --batch-size N       the batch size the session proposes (default: the layer's)
  --warm-up            put-numbered: put warm-up strings every 100 ms until a line
                       arrives on standard input, then the numbered ones; then wait
                       up to the timeout for a second line (or the input's end)
commands:
  info                                 print the bridge identity
  shutdown                             ask the bridge to stop
  create-publisher TOPIC TYPE          Zenoh -> ROS channel; prints the reply
  create-subscriber TOPIC TYPE         ROS -> Zenoh channel; prints the reply
  remove-publisher ID | remove-subscriber ID
  put TOPIC TYPE TEXT                  put a data message, TEXT in protobuf text format
                                       (e.g. put /chatter std_msgs/msg/String 'value: "hi"')
  put-raw TOPIC HEX                    put raw bytes on the topic's data key
  listen TOPIC TYPE                    print each message that arrives on the data key
  put-numbered TOPIC SIZE              put numbered std_msgs/String of SIZE bytes
  listen-numbered TOPIC                print a line about each std_msgs/String that arrives
                                       (--count: how many numbered ones to wait for)
  request-raw publisher|subscriber HEX|-   raw control payload ("-": none)
exit: 0 ok, 1 failure, 2 usage, 3 refused by the bridge, 4 error reply, 5 nothing in time
)";

// Defaults apply when the option is absent. has_qos turns true when any one of --reliability,
// --durability or --depth is given, and only then does Create attach qos to its request. words
// keeps the non-option arguments in their order, command first.
struct Options {
  std::string connect = "tcp/127.0.0.1:7447";
  std::string bridge_id;
  std::chrono::milliseconds timeout{10000};
  std::uint32_t request_id = 1;
  qz_zenoh::QoSConfig qos;
  bool has_qos = false;
  int count = 1;
  std::chrono::milliseconds interval{100};
  std::optional<std::uint16_t> batch_size;
  bool warm_up = false;
  std::vector<std::string> words;  // command and its arguments
};

// Base 0 lets stoull accept a 0x prefix as hex and a leading 0 as octal, so "0x10" gives 16 and
// "010" gives 8. The checks reject trailing characters ("12ab" stops at used=2 of 4), empty text,
// a leading '-' (which stoull would otherwise wrap to a huge value) and anything above 4294967295.
// A stoull exception sets used to 0, so it ends in the same throw.
std::uint32_t ParseUnsigned(const std::string& text, const std::string& what) {
  std::size_t used = 0;
  unsigned long long value = 0;
  try {
    value = std::stoull(text, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || text[0] == '-' || value > 0xFFFFFFFFull) {
    throw std::invalid_argument(what + ": not an unsigned 32-bit number: " + text);
  }
  return static_cast<std::uint32_t>(value);
}

// Options and command words may be interleaved in any order. The value lambda consumes the
// following argv entry by advancing i, and throws when the option is last. Any unknown "--"
// argument is an error, but a single-dash argument other than -h becomes a word.
Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        throw std::invalid_argument(arg + " needs a value");
      }
      return argv[++i];
    };
    if (arg == "--connect") {
      options.connect = value();
    } else if (arg == "--bridge") {
      options.bridge_id = value();
    } else if (arg == "--timeout") {
      // Seconds may be fractional and are truncated to milliseconds, so "2.5" gives 2500 ms. A
      // non-number makes std::stod throw, which main reports as a usage error.
      options.timeout =
          std::chrono::milliseconds(static_cast<long long>(std::stod(value()) * 1000.0));
    } else if (arg == "--request-id") {
      options.request_id = ParseUnsigned(value(), arg);
    } else if (arg == "--reliability") {
      options.qos.set_reliability(value());
      options.has_qos = true;
    } else if (arg == "--durability") {
      options.qos.set_durability(value());
      options.has_qos = true;
    } else if (arg == "--depth") {
      options.qos.set_depth(ParseUnsigned(value(), arg));
      options.has_qos = true;
    } else if (arg == "--count") {
      options.count = static_cast<int>(ParseUnsigned(value(), arg));
    } else if (arg == "--interval-ms") {
      options.interval = std::chrono::milliseconds(ParseUnsigned(value(), arg));
    } else if (arg == "--batch-size") {
      const std::uint32_t size = ParseUnsigned(value(), arg);
      // ParseUnsigned allows up to 32 bits, so the 16-bit limit of the batch size is checked here
      // separately.
      if (size > 0xFFFF) throw std::invalid_argument(arg + ": more than 65535");
      options.batch_size = static_cast<std::uint16_t>(size);
    } else if (arg == "--warm-up") {
      options.warm_up = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      // Help exits right away, even if a command or other options follow.
      std::exit(0);
    } else if (arg.rfind("--", 0) == 0) {
      throw std::invalid_argument("unknown option " + arg);
    } else {
      options.words.push_back(arg);
    }
  }
  // At least a command word is required; any arguments it needs are checked later by Arg.
  if (options.words.empty()) {
    throw std::invalid_argument("no command");
  }
  return options;
}

// Dispatches one command over a single PeerLink and turns the outcome into an exit status. The
// bridge id is discovered lazily and cached in options_.
class Peer {
 public:
  // options_ is declared before link_, so it is built first; link_ reads options_.connect and
  // options_.batch_size from it. The session is opened here, before Run has even checked the
  // command.
  explicit Peer(Options options)
      : options_(std::move(options)), link_(options_.connect, options_.batch_size) {}

  // An unrecognised command throws std::invalid_argument, which main maps to kExitUsage.
  int Run() {
    const std::string& command = options_.words[0];
    if (command == "info") return Info();
    if (command == "shutdown") return Shutdown();
    if (command == "create-publisher") return Create("publisher");
    if (command == "create-subscriber") return Create("subscriber");
    if (command == "remove-publisher") return Remove("publisher");
    if (command == "remove-subscriber") return Remove("subscriber");
    if (command == "put") return Put();
    if (command == "put-raw") return PutRaw();
    if (command == "listen") return Listen();
    if (command == "put-numbered") return PutNumbered();
    if (command == "listen-numbered") return ListenNumbered();
    if (command == "request-raw") return RequestRaw();
    throw std::invalid_argument("unknown command " + command);
  }

 private:
  // Index 0 is the command itself, so Arg(1) is its first argument. A missing argument throws
  // std::invalid_argument naming the index.
  const std::string& Arg(std::size_t index) const {
    if (index >= options_.words.size()) {
      throw std::invalid_argument(options_.words[0] + ": missing argument " +
                                  std::to_string(index));
    }
    return options_.words[index];
  }

  // Without --bridge, asks every bridge on the info wildcard and keeps the first reply that is not
  // an error, parses as BridgeInfo and has a non-empty id. The id is stored in options_, so later
  // calls skip the query. If no bridge qualifies, std::runtime_error leads to exit 1.
  std::string Prefix() {
    if (options_.bridge_id.empty()) {
      const auto replies = link_.Query("qz/*/control/info", nullptr, options_.timeout);
      for (const auto& reply : replies) {
        qz_zenoh::BridgeInfo info;
        if (!reply.is_error && info.ParseFromString(reply.payload) && !info.bridge_id().empty()) {
          options_.bridge_id = info.bridge_id();
          break;
        }
      }
      if (options_.bridge_id.empty()) {
        throw std::runtime_error("no bridge answered on qz/*/control/info");
      }
    }
    return "qz/" + options_.bridge_id;
  }

  // The topic is appended as is, so "/chatter" gives "qz/ID/data/chatter"; a topic without a
  // leading '/' runs straight into "data".
  std::string DataKey(const std::string& topic) { return Prefix() + "/data" + topic; }

  // Queries `key` and hands back the first reply; an exit status instead when
  // nothing came or the bridge sent an error reply (which is printed).
  std::optional<int> FirstReply(const std::string& key, const std::string* payload,
                                QueryReply& reply) {
    // Only the first reply counts; any further replies are dropped.
    const auto replies = link_.Query(key, payload, options_.timeout);
    if (replies.empty()) {
      std::cerr << "no reply from " << key << "\n";
      return kExitNoReply;
    }
    reply = replies.front();
    if (reply.is_error) {
      std::cout << "error reply: " << reply.payload << "\n";
      return kExitErrorReply;
    }
    return std::nullopt;
  }

  // Without --bridge this sends two queries: one to the wildcard through Prefix for discovery,
  // then one to the chosen bridge's own info key.
  int Info() {
    QueryReply reply;
    if (const auto failed = FirstReply(Prefix() + "/control/info", nullptr, reply)) {
      return *failed;
    }
    qz_zenoh::BridgeInfo info;
    if (!info.ParseFromString(reply.payload)) {
      std::cerr << "info reply does not parse as BridgeInfo\n";
      return kExitFailure;
    }
    std::cout << "bridge_id: " << info.bridge_id() << "\n"
              << "bridge_version: " << info.bridge_version() << "\n"
              << "protocol_version: " << info.protocol_version_major() << "."
              << info.protocol_version_minor() << "\n"
              << "reply_bytes: " << reply.payload.size() << "\n";
    return 0;
  }

  // Shutdown sends an empty but present payload, whereas info passes nullptr and sends none. The
  // reply payload is printed as text, not parsed.
  int Shutdown() {
    const std::string payload;
    const auto replies = link_.Query(Prefix() + "/control/shutdown", &payload, options_.timeout);
    if (replies.empty()) {
      std::cerr << "no reply to shutdown\n";
      return kExitNoReply;
    }
    std::cout << (replies.front().is_error ? "error reply: " : "") << replies.front().payload
              << "\n";
    return replies.front().is_error ? kExitErrorReply : 0;
  }

  // kind selects the key "/control/publisher" or "/control/subscriber". The same serialized
  // request goes to both keys.
  int Create(const std::string& kind) {
    qz_zenoh::ControlCreatePublisher request;  // same fields as ControlCreateSubscriber
    request.set_request_id(options_.request_id);
    request.set_topic_name(Arg(1));
    request.set_msg_type(Arg(2));
    if (options_.has_qos) {
      *request.mutable_qos() = options_.qos;
    }
    return Control(kind, request.SerializeAsString());
  }

  int Remove(const std::string& kind) {
    qz_zenoh::ControlRemovePublisher request;  // same fields as ControlRemoveSubscriber
    request.set_request_id(options_.request_id);
    // The ID goes into publisher_id for both kinds and must parse as an unsigned 32-bit number.
    request.set_publisher_id(ParseUnsigned(Arg(1), "id"));
    return Control(kind, request.SerializeAsString());
  }

  // A "-" argument sends the query with no payload at all, unlike an empty hex string, which sends
  // an empty payload.
  int RequestRaw() {
    const std::string& kind = Arg(1);
    if (kind != "publisher" && kind != "subscriber") {
      throw std::invalid_argument("request-raw: endpoint is publisher or subscriber");
    }
    if (Arg(2) == "-") {
      return Control(kind, std::nullopt);
    }
    return Control(kind, FromHex(Arg(2)));
  }

  // Parses the first reply as ControlResponse and prints it. CONTROL_STATUS_SUCCESS gives 0 and
  // any other status gives kExitRefused. A reply that does not parse gives kExitFailure.
  int Control(const std::string& kind, const std::optional<std::string>& payload) {
    QueryReply reply;
    if (const auto failed =
            FirstReply(Prefix() + "/control/" + kind, payload ? &*payload : nullptr, reply)) {
      return *failed;
    }
    qz_zenoh::ControlResponse response;
    if (!response.ParseFromString(reply.payload)) {
      std::cerr << "reply does not parse as ControlResponse\n";
      return kExitFailure;
    }
    std::cout << "request_id: " << response.request_id()
              << " status: " << qz_zenoh::ControlStatus_Name(response.status())
              << " result_id: " << response.result_id() << " error_message: \""
              << response.error_message() << "\"\n";
    return response.status() == qz_zenoh::CONTROL_STATUS_SUCCESS ? 0 : kExitRefused;
  }

  // A null result from NewDataMessage means the ROS type is unknown; this is reported as a usage
  // error.
  std::unique_ptr<google::protobuf::Message> MessageOf(const std::string& ros_type) {
    auto message = NewDataMessage(ros_type);
    if (!message) {
      throw std::invalid_argument("no data message carries " + ros_type);
    }
    return message;
  }

  // Arguments are the topic, the ROS type and the text. The message is serialized once, and
  // PutBytes repeats those same bytes.
  int Put() {
    auto message = MessageOf(Arg(2));
    ParseText(Arg(3), *message);
    return PutBytes(DataKey(Arg(1)), message->SerializeAsString());
  }

  int PutRaw() { return PutBytes(DataKey(Arg(1)), FromHex(Arg(2))); }

  // The pause comes only between puts, so --count 3 --interval-ms 100 puts at about 0, 100 and 200
  // ms. A count of 0 puts nothing and still returns 0.
  int PutBytes(const std::string& key, const std::string& payload) {
    for (int i = 0; i < options_.count; ++i) {
      if (i > 0) {
        std::this_thread::sleep_for(options_.interval);
      }
      link_.Put(key, payload);
    }
    return 0;
  }

  // Numbered and warm-up texts travel as the value of a qz_zenoh::String.
  static std::string SerializedString(std::string_view text) {
    qz_zenoh::String message;
    message.set_value(std::string(text));
    return message.SerializeAsString();
  }

  // Make pads sizes below 11 up to the header length. With --warm-up, each 100 ms wait for the
  // first stdin line that expires puts one more warm-up string. An input that has already ended
  // counts as every line, so the loop ends at once. The numbered sequence numbers run from 0 to
  // count-1. Afterwards the second line is awaited up to the timeout, or kExitNoReply is returned;
  // without --warm-up stdin is never read.
  int PutNumbered() {
    const std::string key = DataKey(Arg(1));
    const std::size_t size = ParseUnsigned(Arg(2), "size");
    qz_numbered::InputSignals signals;
    if (options_.warm_up) {
      const std::string warm_up = SerializedString(qz_numbered::kWarmUp);
      while (!signals.Received(1, qz_numbered::kWarmUpInterval)) link_.Put(key, warm_up);
    }
    for (int i = 0; i < options_.count; ++i) {
      if (i > 0) std::this_thread::sleep_for(options_.interval);
      link_.Put(key, SerializedString(qz_numbered::Make(static_cast<std::uint64_t>(i), size)));
    }
    if (options_.warm_up && !signals.Received(2, options_.timeout)) return kExitNoReply;
    return 0;
  }

  // Every sample gets a printed line, but only lines starting with "numbered " count toward
  // --count, including "bad at" ones. Warm-up and unnumbered strings do not count. std::endl
  // flushes each line so a watching process sees it at once. Returning false ends Listen early.
  int ListenNumbered() {
    const std::string key = DataKey(Arg(1));
    std::cout << "listening on " << key << std::endl;
    int numbered = 0;
    qz_zenoh::String message;
    link_.Listen(
        key,
        [&](const std::string& payload) {
          if (!message.ParseFromString(payload)) {
            std::cout << "unparsable payload of " << payload.size() << " bytes" << std::endl;
            return true;
          }
          const std::string line = qz_numbered::Describe(message.value());
          std::cout << line << std::endl;
          if (line.rfind("numbered ", 0) == 0) ++numbered;
          return numbered < options_.count;
        },
        options_.timeout);
    return numbered >= options_.count ? 0 : kExitNoReply;
  }

  // Unlike ListenNumbered, every sample counts toward --count, parsable or not. The one message
  // object is reset before each parse so no fields carry over from the previous sample.
  int Listen() {
    auto message = MessageOf(Arg(2));
    const std::string key = DataKey(Arg(1));
    std::cout << "listening on " << key << std::endl;
    int printed = 0;
    link_.Listen(
        key,
        [&](const std::string& payload) {
          message->Clear();
          if (message->ParseFromString(payload)) {
            std::cout << ToLine(*message) << std::endl;
          } else {
            std::cout << "unparsable payload of " << payload.size() << " bytes" << std::endl;
          }
          return ++printed < options_.count;
        },
        options_.timeout);
    return printed >= options_.count ? 0 : kExitNoReply;
  }

  Options options_;
  PeerLink link_;
};

}  // namespace

// Errors fall into two stages. A parse failure prints the usage text and returns 2. Inside Peer,
// std::invalid_argument returns 2 without the usage text, and any other exception, such as a
// failed bridge discovery, returns 1.
int main(int argc, char** argv) {
  Options options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "qz_peer: " << error.what() << "\n" << kUsage;
    return kExitUsage;
  }
  try {
    Peer peer(std::move(options));
    return peer.Run();
  } catch (const std::invalid_argument& error) {
    std::cerr << "qz_peer: " << error.what() << "\n";
    return kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "qz_peer: " << error.what() << "\n";
    return kExitFailure;
  }
}
