/*
 * Splits ROS argument rule text into lexemes and gives a parser a cursor over them with up to two
 * cached lookahead lexemes. analyze_lexeme looks only at the start of its input and returns a kind
 * and a length. LexerLookahead calls it lazily on the unconsumed text, keeping the results in
 * next_ until accept moves index_ past the first lexeme and shifts the second one forward. expect
 * combines peek and accept, recording a mismatch in the caller's shared ErrorSlot. Unrecognised
 * input still gets a None lexeme with a length, so a caller can step over it.
 */
#include "lexer.hpp"

namespace qz_rcl
{

namespace
{

bool is_letter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}
bool is_alnum(char c)
{
  return is_letter(c) || is_digit(c);
}

char at(std::string_view text, std::size_t i)
{
  // Reads past the end return '\0', so the scanners stop at the end of the text without separate
  // bounds checks.
  return i < text.size() ? text[i] : '\0';
}

// Length of a name token starting at `i` (text[i] is a letter or the
// character after a leading '_'): alphanumerics, each '_' only when an
// alphanumeric follows it, except that one trailing '_' ends the token.
std::size_t scan_token(std::string_view text, std::size_t i)
{
  // For "ab_c_", scanning from 1 passes 'b', takes '_' because 'c' follows, then takes 'c' and the
  // final '_', and returns 5. For "a__b" it returns 2, giving the token "a_".
  while (true) {
    const char c = at(text, i);
    if (is_alnum(c)) {
      ++i;
    } else if (c == '_') {
      ++i;
      // The index is returned after the '_' has been counted, so one trailing underscore stays in
      // the token but a second one never joins it.
      if (!is_alnum(at(text, i))) {
        return i;
      }
    } else {
      return i;
    }
  }
}

bool starts_with(std::string_view text, std::string_view prefix)
{
  return text.substr(0, prefix.size()) == prefix;
}

// "__ns", "__node" or "__name"; anything else is no lexeme, which ends just
// past the first character that does not fit (it matters where a rule
// accepts any lexeme, as logger names do).
LexemeMatch analyze_double_underscore(std::string_view text)
{
  // Only the prefix is checked, so "__nsx" gives Ns with length 4 and the "x" is lexed separately.
  if (starts_with(text, "__ns")) {
    return {Lexeme::Ns, 4};
  }
  if (starts_with(text, "__node") || starts_with(text, "__name")) {
    return {Lexeme::Node, 6};
  }
  // The length of a failed lexeme is the longest shared prefix with any keyword, at least 2, plus
  // one more character when there is one. For example, "__nx" shares 3 characters with "__ns" and
  // so gives None with length 4.
  std::size_t matched = 2;
  for (const std::string_view keyword : {"__ns", "__node", "__name"}) {
    std::size_t n = 0;
    while (n < keyword.size() && n < text.size() && text[n] == keyword[n]) {
      ++n;
    }
    matched = n > matched ? n : matched;
  }
  return {Lexeme::None, matched < text.size() ? matched + 1 : matched};
}

}  // namespace

LexemeMatch analyze_lexeme(std::string_view text)
{
  if (text.empty()) {
    return {Lexeme::Eof, 0};
  }
  const char c = text[0];
  switch (c) {
    case '/':
      return {Lexeme::ForwardSlash, 1};
    case '.':
      return {Lexeme::Dot, 1};
    case '\\': {
      const char n = at(text, 1);
      if (n >= '1' && n <= '9') {
        // The backreference kinds are consecutive, so '\3' maps to 9 + 2 = 11.
        return {static_cast<Lexeme>(static_cast<int>(Lexeme::Backref1) + (n - '1')), 2};
      }
      // A backslash not followed by 1-9 also consumes the next character; at the end of the text
      // only the backslash itself is consumed.
      return {Lexeme::None, n == '\0' ? 1u : 2u};
    }
    case '~':
      if (at(text, 1) == '/') {
        return {Lexeme::TildeSlash, 2};
      }
      return {Lexeme::None, at(text, 1) == '\0' ? 1u : 2u};
    case '*':
      // "**" is tested before the single star, so a double star is never split into two WildOne
      // lexemes.
      if (at(text, 1) == '*') {
        return {Lexeme::WildMulti, 2};
      }
      return {Lexeme::WildOne, 1};
    case ':':
      if (at(text, 1) == '=') {
        return {Lexeme::Separator, 2};
      }
      return {Lexeme::Colon, 1};
    case '_':
      if (at(text, 1) == '_') {
        return analyze_double_underscore(text);
      }
      if (is_alnum(at(text, 1))) {
        return {Lexeme::Token, scan_token(text, 1)};
      }
      // A lone '_' that is not followed by an alphanumeric is still a one-character Token.
      return {Lexeme::Token, 1};
    default:
      break;
  }
  if (c == 'r') {
    if (starts_with(text, "rostopic://")) {
      return {Lexeme::UrlTopic, 11};
    }
    if (starts_with(text, "rosservice://")) {
      return {Lexeme::UrlService, 13};
    }
  }
  if (is_letter(c)) {
    return {Lexeme::Token, scan_token(text, 1)};
  }
  // A leading digit or any other character is None with length 1.
  return {Lexeme::None, 1};
}

std::string ErrorSlot::formatted() const
{
  if (!error) {
    return "error not set";
  }
  // For example: "bad rule, at ./src/rcl/x.c:12".
  return error->message + ", at " + error->origin.file + ":" + std::to_string(error->origin.line);
}

LexerLookahead::LexerLookahead(std::string_view text, ErrorSlot & errors)
: text_(text), errors_(errors)
{
}

Lexeme LexerLookahead::peek()
{
  // The slot stays valid until accept shifts it, so repeated peeks do not lex the text again.
  if (!next_[0].valid) {
    const LexemeMatch match = analyze_lexeme(text_.substr(index_));
    next_[0] = Slot{match.lexeme, index_, index_ + match.length, true};
  }
  return next_[0].lexeme;
}

void LexerLookahead::peek2(Lexeme & first, Lexeme & second)
{
  first = peek();
  // After None or Eof the second lexeme just repeats the first, and next_[1] is left untouched.
  if (first == Lexeme::None || first == Lexeme::Eof) {
    second = first;
    return;
  }
  if (!next_[1].valid) {
    // The second lexeme starts where the first one ends; index_ itself does not move.
    const std::size_t start = next_[0].end;
    const LexemeMatch match = analyze_lexeme(text_.substr(start));
    next_[1] = Slot{match.lexeme, start, start + match.length, true};
  }
  second = next_[1].lexeme;
}

std::string_view LexerLookahead::accept()
{
  peek();
  // Eof is never consumed: an empty view at index_ is returned and the cache is kept, so accepting
  // again at the end has no effect.
  if (next_[0].lexeme == Lexeme::Eof) {
    return text_.substr(index_, 0);
  }
  const std::string_view lexeme_text = text_.substr(next_[0].start, next_[0].end - next_[0].start);
  index_ = next_[0].end;
  // The old second lexeme becomes the first, and the second slot is invalidated so that it is
  // lexed again from the new position.
  next_[0] = next_[1];
  next_[1] = Slot{};
  return lexeme_text;
}

rcl_ret_t LexerLookahead::expect(Lexeme type, std::string_view * lexeme_text)
{
  const Lexeme found = peek();
  if (found != type) {
    // One message covers running into invalid input or the end of the text, the other a valid but
    // different lexeme; both print the numeric enum values.
    if (found == Lexeme::None || found == Lexeme::Eof) {
      errors_.set(
        "Expected lexeme type (" + std::to_string(static_cast<int>(type)) +
          ") not found, search ended at index " + std::to_string(index_),
        "./src/rcl/lexer_lookahead.c", 239);
    } else {
      errors_.set(
        "Expected lexeme type " + std::to_string(static_cast<int>(type)) + ", got " +
          std::to_string(static_cast<int>(found)) + " at index " + std::to_string(index_),
        "./src/rcl/lexer_lookahead.c", 244);
    }
    // Nothing is consumed on a mismatch, so index_ and the cache are unchanged.
    return kRetWrongLexeme;
  }
  const std::string_view accepted = accept();
  if (lexeme_text) {
    *lexeme_text = accepted;
  }
  return kRetOk;
}

}  // namespace qz_rcl
