#pragma once
// Key expressions as pure functions over text: canonical-form check,
// canonization, intersection and inclusion with `*`, `**` and the sub-chunk
// wildcard `$*`. A chunk starting with '@' is verbatim: no wildcard matches
// it, only the identical chunk does.
//
// intersects / includes take canonical expressions; their cost is bounded by
// the product of the two sides' chunk counts (and of the chunk lengths for
// `$*` chunks). Pairs whose product exceeds 2^24 are reported as unrelated
// rather than compared: no real key is that long on both sides.

#include <optional>
#include <string>
#include <string_view>

namespace zenoh::detail::keyexpr {

enum class Defect {
  Empty,                      // ""
  EmptyChunk,                 // leading / trailing '/', or "//"
  ForbiddenCharacter,         // '#' or '?'
  StarInChunk,                // '*' neither a whole chunk nor part of "$*"
  UnboundDollar,              // '$' not followed by '*'
  DollarStarRun,              // "$*$*": canon form has one "$*"
  LoneDollarStar,             // a chunk "$*": canon form is "*"
  DoubleWildAfterDoubleWild,  // "**/**": canon form is "**"
  SingleWildAfterDoubleWild,  // "**/*": canon form is "*/**"
  InvalidUtf8,
};

std::string_view describe(Defect defect) noexcept;

// Why `text` is not a canonical key expression, or nullopt when it is one.
std::optional<Defect> check_canon(std::string_view text);

// zenoh's canonization: "$*$*" -> "$*", chunk "$*" -> "*", and in every run
// of wildcard chunks that holds a "**", the single wildcards first and one
// "**" last ("**/**" -> "**", "**/*" -> "*/**"). The result may still be
// invalid (empty chunks, '#', ...): check it with check_canon.
std::string canonize(std::string_view text);

bool is_verbatim_chunk(std::string_view chunk) noexcept;

// Both arguments canonical.
bool intersects(std::string_view a, std::string_view b);
// Every key of `b` is a key of `a`; both arguments canonical.
bool includes(std::string_view a, std::string_view b);

}  // namespace zenoh::detail::keyexpr
