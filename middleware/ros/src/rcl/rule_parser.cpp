/*
 * Parses the value of one ROS argument: a remap rule, a parameter override or a log level. It
 * steps through lexemes from LexerLookahead with peek, peek2, accept and expect, and fills a
 * RemapRule, a ParameterOverride or the log levels of ParsedArguments. Remap rules go through
 * RemapParser, which reads an optional "node:" prefix, then picks node-name, namespace or
 * topic/service remapping by the next lexeme, and finally requires end of input. Matched names are
 * cut out of the input between the lexer index before and after them, so they keep the user's
 * spelling. Failures return rcl_ret_t codes, with reasons set in the shared ErrorSlot; some forms
 * also log a warning under "rcl".
 */
#include "rule_parser.hpp"

#include <string>

#include "console_log.hpp"

namespace qz_rcl
{

namespace
{

// Given as the source file of every warning logged and every error recorded in the ErrorSlot here.
constexpr const char * kArgumentsFile = "./src/rcl/arguments.c";

void warn_rcl(const std::string & message)
{
  const LogRecordLocation location{"", kArgumentsFile, 0};
  log_message(&location, LogSeverity::Warn, "rcl", message);
}

// The range compare depends on Backref1 to Backref9 being consecutive enumerators of Lexeme, so
// all nine match.
bool is_backreference(Lexeme lexeme)
{
  const int value = static_cast<int>(lexeme);
  return value >= static_cast<int>(Lexeme::Backref1) && value <= static_cast<int>(Lexeme::Backref9);
}

// "<node>:" in front of a rule.
rcl_ret_t parse_node_name_prefix(LexerLookahead & lex, std::string & node_name)
{
  std::string_view token;
  rcl_ret_t ret = lex.expect(Lexeme::Token, &token);
  if (ret != kRetOk) {
    return ret;
  }
  ret = lex.expect(Lexeme::Colon);
  if (ret != kRetOk) {
    return ret;
  }
  // node_name is assigned only after both the token and the colon matched, so a failed prefix
  // leaves it unchanged.
  node_name = std::string(token);
  return kRetOk;
}

class RemapParser
{
public:
  RemapParser(std::string_view text, ErrorSlot & errors) : lex_(text, errors), errors_(errors) {}

  rcl_ret_t parse(RemapRule & rule)
  {
    Lexeme first;
    Lexeme second;
    // Two lexemes of lookahead tell a prefix such as "talker:" from a rule that opens with a token
    // and the separator, such as "chatter:=x", without consuming anything.
    lex_.peek2(first, second);
    if (first == Lexeme::Token && second == Lexeme::Colon) {
      // Any failure in the prefix is reported as kRetInvalidRemapRule, whatever code the lexer
      // gave.
      if (parse_node_name_prefix(lex_, rule.node_name) != kRetOk) {
        return kRetInvalidRemapRule;
      }
    }
    rcl_ret_t ret;
    const Lexeme lexeme = lex_.peek();
    if (lexeme == Lexeme::Node) {
      ret = parse_node_name_replacement(rule);
    } else if (lexeme == Lexeme::Ns) {
      ret = parse_namespace_replacement(rule);
    } else {
      ret = parse_name_remap(rule);
    }
    if (ret != kRetOk) {
      return ret;
    }
    // Anything left after a complete rule makes the whole rule invalid.
    if (lex_.expect(Lexeme::Eof) != kRetOk) {
      return kRetInvalidRemapRule;
    }
    return kRetOk;
  }

private:
  rcl_ret_t parse_node_name_replacement(RemapRule & rule)
  {
    if (lex_.expect(Lexeme::Node) != kRetOk || lex_.expect(Lexeme::Separator) != kRetOk) {
      return kRetInvalidRemapRule;
    }
    std::string_view name;
    if (lex_.expect(Lexeme::Token, &name) != kRetOk) {
      // The warning quotes the unconsumed rest of the input from where the token was expected.
      warn_rcl("Node name not remapped to invalid name: '" + std::string(lex_.remaining()) + "'");
      return kRetInvalidRemapRule;
    }
    rule.kind = RemapKind::NodeName;
    rule.replacement = std::string(name);
    return kRetOk;
  }

  rcl_ret_t parse_namespace_replacement(RemapRule & rule)
  {
    if (lex_.expect(Lexeme::Ns) != kRetOk || lex_.expect(Lexeme::Separator) != kRetOk) {
      return kRetInvalidRemapRule;
    }
    // start and found are taken before the slash is consumed, so the stored replacement keeps its
    // leading '/' and the warning shows the whole value.
    const std::size_t start = lex_.index();
    const std::string found(lex_.remaining());
    if (lex_.expect(Lexeme::ForwardSlash) != kRetOk) {
      warn_rcl("Namespace not remapped to a fully qualified name (found: " + found + ")");
      return kRetInvalidRemapRule;
    }
    // "/a/b" and also "/a/": tokens and slashes until something else.
    while (true) {
      if (lex_.expect(Lexeme::Token) != kRetOk) {
        // A missing token or slash ends the loop instead of failing; the ErrorSlot is reset so
        // that expected miss leaves no reason behind, and the Eof check below decides. "/a/b"
        // stops after b, "/a/" after the last slash.
        errors_.reset();
        break;
      }
      if (lex_.expect(Lexeme::ForwardSlash) != kRetOk) {
        errors_.reset();
        break;
      }
    }
    // The lexer's own code is returned here, not kRetInvalidRemapRule.
    const rcl_ret_t ret = lex_.expect(Lexeme::Eof);
    if (ret != kRetOk) {
      warn_rcl("Namespace not remapped to a fully qualified name (found: " + found + ")");
      return ret;
    }
    rule.kind = RemapKind::Namespace;
    rule.replacement = std::string(lex_.text().substr(start, lex_.index() - start));
    return kRetOk;
  }

  // An optional scheme lexeme limits the rule to services or to topics; without it the rule
  // applies to both. The scheme is consumed before parse_match records its start, so rule.match
  // does not contain it.
  rcl_ret_t parse_name_remap(RemapRule & rule)
  {
    const Lexeme lexeme = lex_.peek();
    if (lexeme == Lexeme::UrlService) {
      rule.kind = RemapKind::Service;
      lex_.accept();
    } else if (lexeme == Lexeme::UrlTopic) {
      rule.kind = RemapKind::Topic;
      lex_.accept();
    } else {
      rule.kind = RemapKind::TopicOrService;
    }
    rcl_ret_t ret = parse_match(rule.match);
    // A missing first token becomes kRetInvalidRemapRule; kRetError from a wildcard passes through
    // unchanged.
    if (ret == kRetWrongLexeme) {
      ret = kRetInvalidRemapRule;
    }
    if (ret != kRetOk) {
      return ret;
    }
    if (lex_.expect(Lexeme::Separator) != kRetOk) {
      return kRetInvalidRemapRule;
    }
    return parse_replacement(rule.replacement);
  }

  // Wildcards are recognised but refused with kRetError; any other non-token sets a reason and
  // gives kRetWrongLexeme.
  rcl_ret_t parse_match_token()
  {
    switch (lex_.peek()) {
      case Lexeme::Token:
        lex_.accept();
        return kRetOk;
      case Lexeme::WildOne:
        errors_.set("Wildcard '*' is not implemented", kArgumentsFile, 1216);
        return kRetError;
      case Lexeme::WildMulti:
        errors_.set("Wildcard '**' is not implemented", kArgumentsFile, 1219);
        return kRetError;
      default:
        errors_.set("Expecting token or wildcard", kArgumentsFile, 1222);
        return kRetWrongLexeme;
    }
  }

  // Backreferences give kRetError with a reason; any other non-token gives kRetInvalidRemapRule
  // with none set.
  rcl_ret_t parse_replacement_token()
  {
    const Lexeme lexeme = lex_.peek();
    if (is_backreference(lexeme)) {
      errors_.set("Backreferences are not implemented", kArgumentsFile, 1111);
      return kRetError;
    }
    if (lexeme == Lexeme::Token) {
      lex_.accept();
      return kRetOk;
    }
    return kRetInvalidRemapRule;
  }

  rcl_ret_t parse_match(std::string & match)
  {
    // The match runs up to the separator and the replacement up to end of input. Both use the same
    // grammar, with different rules per token.
    return parse_slashed_name(Lexeme::Separator, &RemapParser::parse_match_token, match);
  }

  rcl_ret_t parse_replacement(std::string & replacement)
  {
    return parse_slashed_name(Lexeme::Eof, &RemapParser::parse_replacement_token, replacement);
  }

  // ["~/" | "/"] token ("/" token)* up to `end`; both sides of a rule.
  rcl_ret_t parse_slashed_name(
    Lexeme end, rcl_ret_t (RemapParser::*parse_token)(), std::string & name)
  {
    const std::size_t start = lex_.index();
    const Lexeme lexeme = lex_.peek();
    // A leading "~/" or "/" is optional and is kept in the sliced text, so "~/a/b" is stored as
    // typed.
    if (lexeme == Lexeme::TildeSlash || lexeme == Lexeme::ForwardSlash) {
      lex_.accept();
    }
    rcl_ret_t ret = (this->*parse_token)();
    if (ret != kRetOk) {
      return ret;
    }
    // After the first token, each further piece must be a slash then a token until `end`; for
    // "a/b:=c" the match is "a/b".
    while (lex_.peek() != end) {
      if (lex_.expect(Lexeme::ForwardSlash) != kRetOk) {
        return kRetInvalidRemapRule;
      }
      ret = (this->*parse_token)();
      if (ret != kRetOk) {
        return ret;
      }
    }
    name = std::string(lex_.text().substr(start, lex_.index() - start));
    return kRetOk;
  }

  LexerLookahead lex_;
  ErrorSlot & errors_;
};

// A parameter name: tokens and slashes, joined by dots.
rcl_ret_t parse_parameter_name_token(LexerLookahead & lex, ErrorSlot & errors)
{
  Lexeme lexeme = lex.peek();
  if (lexeme != Lexeme::Token && lexeme != Lexeme::ForwardSlash) {
    if (lexeme == Lexeme::WildOne) {
      errors.set("Wildcard '*' is not implemented", kArgumentsFile, 1319);
      return kRetError;
    }
    if (lexeme == Lexeme::WildMulti) {
      errors.set("Wildcard '**' is not implemented", kArgumentsFile, 1322);
      return kRetError;
    }
    errors.set("Expecting token or wildcard", kArgumentsFile, 1325);
    return kRetWrongLexeme;
  }
  // Consumes a run of tokens and slashes in any order, so "a/b" or "/a" forms one dotted piece.
  do {
    lex.accept();
    lexeme = lex.peek();
  } while (lexeme == Lexeme::Token || lexeme == Lexeme::ForwardSlash);
  return kRetOk;
}

rcl_ret_t parse_parameter_name(LexerLookahead & lex, ErrorSlot & errors, std::string & name)
{
  const std::size_t start = lex.index();
  rcl_ret_t ret = parse_parameter_name_token(lex, errors);
  if (ret != kRetOk) {
    return ret;
  }
  // Pieces are joined by Dot up to the separator: "foo.bar:=1" gives the name "foo.bar". Reaching
  // the end without ":=" fails on the Dot expectation.
  while (lex.peek() != Lexeme::Separator) {
    if (lex.expect(Lexeme::Dot) != kRetOk) {
      return kRetInvalidRemapRule;
    }
    ret = parse_parameter_name_token(lex, errors);
    if (ret != kRetOk) {
      return ret;
    }
  }
  name = std::string(lex.text().substr(start, lex.index() - start));
  return kRetOk;
}

}  // namespace

rcl_ret_t parse_remap_rule(std::string_view text, ErrorSlot & errors, RemapRule & rule)
{
  // Reset first so fields from an earlier parse never carry over; node_name stays empty when there
  // is no prefix.
  rule = RemapRule{};
  return RemapParser(text, errors).parse(rule);
}

rcl_ret_t parse_parameter_rule(
  std::string_view text, ErrorSlot & errors, ParameterOverride & parameter)
{
  parameter = ParameterOverride{};
  LexerLookahead lex(text, errors);
  Lexeme first;
  Lexeme second;
  lex.peek2(first, second);
  if (first == Lexeme::Token && second == Lexeme::Colon) {
    const rcl_ret_t ret = parse_node_name_prefix(lex, parameter.node_name);
    if (ret != kRetOk) {
      // A missing token becomes kRetInvalidParamRule; other codes, such as kRetError from
      // wildcards, are passed through.
      return ret == kRetWrongLexeme ? kRetInvalidParamRule : ret;
    }
  }
  rcl_ret_t ret = parse_parameter_name(lex, errors, parameter.name);
  if (ret != kRetOk) {
    return ret == kRetWrongLexeme ? kRetInvalidParamRule : ret;
  }
  if (lex.expect(Lexeme::Separator) != kRetOk) {
    return kRetInvalidParamRule;
  }
  // The value is YAML text; an empty one is refused without a reason.
  parameter.value = std::string(lex.remaining());
  if (parameter.value.empty()) {
    return kRetInvalidParamRule;
  }
  return kRetOk;
}

// Accepts two forms: "name:=level" sets one logger's level, and a bare "level" sets the default.
rcl_ret_t parse_log_level_rule(
  std::string_view text, ErrorSlot & errors, ParsedArguments & arguments)
{
  LexerLookahead lex(text, errors);

  // The logger name is everything before ":=", whatever it consists of.
  bool has_logger_name = true;
  const std::size_t name_start = lex.index();
  Lexeme lexeme = lex.peek();
  // The first lexeme is accepted without a check. Reaching Eof means there is no ":=", and the
  // whole text is read as a bare level below.
  while (lexeme != Lexeme::Separator) {
    lex.accept();
    lexeme = lex.peek();
    if (lexeme == Lexeme::Eof) {
      has_logger_name = false;
      break;
    }
  }

  if (has_logger_name) {
    const std::string logger_name(text.substr(name_start, lex.index() - name_start));
    // A text that starts with ":=", such as ":=debug", leaves an empty name and is refused.
    if (logger_name.empty()) {
      errors.set("Argument has an invalid logger item that name is empty", kArgumentsFile, 1806);
      return kRetInvalidLogLevelRule;
    }
    lex.accept();  // ":="
    std::string_view level_token;
    // The level must be a single token followed by end of input.
    if (lex.expect(Lexeme::Token, &level_token) != kRetOk) {
      return kRetInvalidLogLevelRule;
    }
    if (lex.expect(Lexeme::Eof) != kRetOk) {
      return kRetInvalidLogLevelRule;
    }
    const std::optional<LogSeverity> level = severity_from_string(level_token);
    if (!level) {
      errors.set("Argument does not use a valid severity level", kArgumentsFile, 1858);
      return kRetError;
    }
    // A logger given twice keeps one entry with the later level: "a:=info" then "a:=debug" leaves
    // a at debug.
    for (LoggerLevel & existing : arguments.logger_levels) {
      if (existing.logger_name == logger_name) {
        existing.level = *level;
        return kRetOk;
      }
    }
    arguments.logger_levels.push_back({logger_name, *level});
    return kRetOk;
  }

  // The whole text is the level here, e.g. "debug".
  const std::optional<LogSeverity> level = severity_from_string(text);
  if (!level) {
    errors.set("Argument does not use a valid severity level", kArgumentsFile, 1858);
    return kRetError;
  }
  arguments.default_log_level = *level;
  return kRetOk;
}

}  // namespace qz_rcl
