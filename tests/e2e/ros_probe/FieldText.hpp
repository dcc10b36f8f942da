#pragma once
// Printing a ROS message as one line of path=value pairs, and filling one
// from such pairs. Lists print as [a,b,c]; strings as "text" (no escaping:
// test texts hold no blanks or quotes); doubles with 17 and floats with 9
// significant digits so a value prints the same on both sides of the bridge.

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "MessageFields.hpp"

namespace qz_probe {

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T, std::size_t N>
struct IsList<std::array<T, N>> : std::true_type {};

inline std::string FormatValue(const std::string& value) { return "\"" + value + "\""; }
inline std::string FormatValue(bool value) { return value ? "true" : "false"; }
inline std::string FormatValue(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}
inline std::string FormatValue(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
std::string FormatValue(T value) {
  return std::to_string(
      static_cast<std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>>(value));
}

inline void ParseValue(const std::string& text, std::string& out) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    out = text.substr(1, text.size() - 2);
  } else {
    out = text;
  }
}
inline void ParseValue(const std::string& text, bool& out) {
  if (text != "true" && text != "false") throw std::invalid_argument("not a bool: " + text);
  out = text == "true";
}
inline void ParseValue(const std::string& text, double& out) { out = std::stod(text); }
inline void ParseValue(const std::string& text, float& out) { out = std::stof(text); }
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
void ParseValue(const std::string& text, T& out) {
  // Wide parse then a plain cast: a test may hand a uint8 field any number on purpose.
  out = static_cast<T>(std::is_signed_v<T> ? std::stoll(text, nullptr, 0)
                                           : static_cast<long long>(std::stoull(text, nullptr, 0)));
}

class Printer {
 public:
  template <class T>
  void Field(const char* name, T& value) {
    const std::string saved = prefix_;
    prefix_ += name;
    if constexpr (IsList<T>::value) {
      std::string list = "[";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i) list += ',';
        list += FormatValue(value[i]);
      }
      Emit(list + "]");
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
      Emit(FormatValue(value));
    } else {
      prefix_ += ".";
      Fields(*this, value);
    }
    prefix_ = saved;
  }
  const std::string& Line() const { return line_; }

 private:
  void Emit(const std::string& text) { line_ += (line_.empty() ? "" : " ") + prefix_ + "=" + text; }
  std::string prefix_;
  std::string line_;
};

// Sets the fields named in `values` (path -> text); throws on a path that
// matches no field, so a typo in a test cannot pass silently.
class Filler {
 public:
  explicit Filler(std::map<std::string, std::string> values) : values_(std::move(values)) {}

  template <class T>
  void Field(const char* name, T& value) {
    const std::string saved = prefix_;
    prefix_ += name;
    if constexpr (IsList<T>::value || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
      const auto found = values_.find(prefix_);
      if (found != values_.end()) {
        Assign(found->second, value);
        values_.erase(found);
      }
    } else {
      prefix_ += ".";
      Fields(*this, value);
    }
    prefix_ = saved;
  }

  void CheckAllUsed() const {
    if (!values_.empty()) throw std::invalid_argument("no field " + values_.begin()->first);
  }

 private:
  template <class T>
  static void Assign(const std::string& text, T& value) {
    if constexpr (IsList<T>::value) {
      if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        throw std::invalid_argument("not a list: " + text);
      }
      std::vector<std::string> items;
      std::string inner = text.substr(1, text.size() - 2);
      std::size_t start = 0;
      while (!inner.empty() && start <= inner.size()) {
        const std::size_t comma = inner.find(',', start);
        items.push_back(
            inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if constexpr (std::is_same_v<T, std::vector<typename T::value_type>>) {
        value.resize(items.size());
      } else if (items.size() != value.size()) {
        throw std::invalid_argument("fixed list needs " + std::to_string(value.size()) + " items");
      }
      for (std::size_t i = 0; i < items.size(); ++i) {
        typename T::value_type item{};
        ParseValue(items[i], item);
        value[i] = item;
      }
    } else {
      ParseValue(text, value);
    }
  }

  std::map<std::string, std::string> values_;
  std::string prefix_;
};

}  // namespace qz_probe
