#pragma once
// Content type of a payload: a numeric id from Zenoh's table plus an optional schema.
#include <cstdint>
#include <string>
#include <string_view>

namespace zenoh {

class Encoding {
 public:
  /// zenoh/bytes, the default.
  Encoding() = default;
  /// From its text form, e.g. "text/plain" or "application/json;utf-8". An
  /// unknown name is kept whole as the schema of a custom encoding.
  explicit Encoding(std::string_view s);
  Encoding(uint16_t id, std::string schema) : id_(id), schema_(std::move(schema)) {}

  std::string as_string() const;
  uint16_t id() const { return id_; }
  const std::string& schema() const { return schema_; }
  Encoding clone() const { return *this; }
  bool operator==(const Encoding&) const = default;

  struct Predefined {
    static Encoding zenoh_bytes() { return Encoding(0, {}); }
    static Encoding zenoh_string() { return Encoding(1, {}); }
    static Encoding application_octet_stream() { return Encoding(3, {}); }
    static Encoding text_plain() { return Encoding(4, {}); }
    static Encoding application_json() { return Encoding(5, {}); }
    static Encoding application_protobuf() { return Encoding(13, {}); }
  };

 private:
  uint16_t id_ = 0;
  std::string schema_;
};

}  // namespace zenoh
