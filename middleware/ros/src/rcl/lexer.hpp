// The lexer for ROS argument rules (remap rules, parameter overrides, log
// levels) and a two-lexeme lookahead over it. The lexeme numbers show in
// error texts ("Expected lexeme type 19, got 8 at index 4"), so they are
// fixed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "errors.hpp"

namespace qz_rcl
{

enum class Lexeme : int
{
  None = 0,  // no valid lexeme here
  Eof = 1,
  TildeSlash = 2,  // "~/"
  UrlService = 3,  // "rosservice://"
  UrlTopic = 4,    // "rostopic://"
  Colon = 5,       // ":"
  Node = 6,        // "__node" or "__name"
  Ns = 7,          // "__ns"
  Separator = 8,   // ":="
  Backref1 = 9,    // "\1" .. "\9" are 9 .. 17
  Backref9 = 17,
  Token = 18,         // a name part: letter or '_' first, no "__" inside
  ForwardSlash = 19,  // "/"
  WildOne = 20,       // "*"
  WildMulti = 21,     // "**"
  Dot = 22,           // "."
};

struct LexemeMatch
{
  Lexeme lexeme;
  std::size_t length;
};

// The lexeme at the start of `text`.
LexemeMatch analyze_lexeme(std::string_view text);

// Where a failure happened, as the ROS tools print it. The rule parser keeps
// the last error set (later ones replace earlier ones) until reset.
struct ErrorSlot
{
  std::optional<RclErrorState> error;

  void set(std::string message, const char * file, std::size_t line)
  {
    error = RclErrorState{rclcpp::exceptions::RCL_RET_ERROR, std::move(message), {file, line}};
  }
  void reset()
  {
    error.reset();
  }
  // "<message>, at <file>:<line>", or "error not set".
  std::string formatted() const;
};

// Internal return codes of the rule parser (as rcl numbers them).
constexpr rcl_ret_t kRetOk = 0;
constexpr rcl_ret_t kRetError = 1;
constexpr rcl_ret_t kRetInvalidRemapRule = 1001;
constexpr rcl_ret_t kRetWrongLexeme = 1002;
constexpr rcl_ret_t kRetInvalidParamRule = 1010;
constexpr rcl_ret_t kRetInvalidLogLevelRule = 1020;

class LexerLookahead
{
public:
  LexerLookahead(std::string_view text, ErrorSlot & errors);

  Lexeme peek();
  // The second lexeme is only looked at when the first is neither None nor Eof.
  void peek2(Lexeme & first, Lexeme & second);
  // Consumes the next lexeme; returns its text.
  std::string_view accept();
  // Consumes the next lexeme if it is `type`; otherwise sets the error and
  // returns kRetWrongLexeme.
  rcl_ret_t expect(Lexeme type, std::string_view * text = nullptr);

  std::size_t index() const
  {
    return index_;
  }
  std::string_view remaining() const
  {
    return text_.substr(index_);
  }
  std::string_view text() const
  {
    return text_;
  }

private:
  struct Slot
  {
    Lexeme lexeme = Lexeme::None;
    std::size_t start = 0;
    std::size_t end = 0;
    bool valid = false;
  };

  std::string_view text_;
  ErrorSlot & errors_;
  std::size_t index_ = 0;
  Slot next_[2];
};

}  // namespace qz_rcl
