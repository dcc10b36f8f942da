/*
 * Maps encoding strings to a numeric id plus a schema and back. The constructor splits at the
 * first ';', looks the prefix up in a fixed table of well-known names and keeps the rest as the
 * schema; text whose prefix is not in the table is stored whole as the schema under the custom id.
 * as_string reverses this: a table id prints its name with ";schema" when the schema is non-empty,
 * the custom id prints the schema alone, and any other id prints as its decimal number.
 */
#include <array>
#include <string_view>

#include "zenoh/encoding.hxx"

namespace zenoh {
namespace {

// Zenoh's table of well-known encodings, indexed by id.
constexpr std::array<std::string_view, 53> kNames = {"zenoh/bytes",
                                                     "zenoh/string",
                                                     "zenoh/serialized",
                                                     "application/octet-stream",
                                                     "text/plain",
                                                     "application/json",
                                                     "text/json",
                                                     "application/cdr",
                                                     "application/cbor",
                                                     "application/yaml",
                                                     "text/yaml",
                                                     "text/json5",
                                                     "application/python-serialized-object",
                                                     "application/protobuf",
                                                     "application/java-serialized-object",
                                                     "application/openmetrics-text",
                                                     "image/png",
                                                     "image/jpeg",
                                                     "image/gif",
                                                     "image/bmp",
                                                     "image/webp",
                                                     "application/xml",
                                                     "application/x-www-form-urlencoded",
                                                     "text/html",
                                                     "text/xml",
                                                     "text/css",
                                                     "text/javascript",
                                                     "text/markdown",
                                                     "text/csv",
                                                     "application/sql",
                                                     "application/coap-payload",
                                                     "application/json-patch+json",
                                                     "application/json-seq",
                                                     "application/jsonpath",
                                                     "application/jwt",
                                                     "application/mp4",
                                                     "application/soap+xml",
                                                     "application/yang",
                                                     "audio/aac",
                                                     "audio/flac",
                                                     "audio/mp4",
                                                     "audio/ogg",
                                                     "audio/vorbis",
                                                     "video/h261",
                                                     "video/h263",
                                                     "video/h264",
                                                     "video/h265",
                                                     "video/h266",
                                                     "video/mp4",
                                                     "video/ogg",
                                                     "video/raw",
                                                     "video/vp8",
                                                     "video/vp9"};

// Id for an encoding outside the table; its whole text lives in schema_.
constexpr uint16_t kCustom = 0xFFFF;

}  // namespace

// Example: "text/plain;utf-8" has prefix "text/plain", found at index 4, so id_ is 4 and schema_
// is "utf-8"; "my/type;v2" matches nothing and becomes id 0xFFFF with schema_ "my/type;v2",
// semicolon kept.
Encoding::Encoding(std::string_view s) {
  const auto semi = s.find(';');
  // With no ';', find gives npos and substr takes the whole string as the prefix.
  const auto prefix = s.substr(0, semi);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == prefix) {
      id_ = static_cast<uint16_t>(i);
      // A trailing ';' leaves an empty schema, so "text/plain;" prints back as "text/plain".
      if (semi != std::string_view::npos) schema_ = std::string(s.substr(semi + 1));
      return;
    }
  }
  id_ = kCustom;
  schema_ = std::string(s);
}

std::string Encoding::as_string() const {
  // Ids 0 to 52 index the table directly.
  if (id_ < kNames.size()) {
    std::string out(kNames[id_]);
    if (!schema_.empty()) out += ";" + schema_;
    return out;
  }
  if (id_ == kCustom) return schema_;
  // Reached only for an id between the table size and 0xFFFF, which the string constructor never
  // sets; for example id 60 with schema "x" gives "60;x".
  return std::to_string(id_) + (schema_.empty() ? "" : ";" + schema_);
}

}  // namespace zenoh
