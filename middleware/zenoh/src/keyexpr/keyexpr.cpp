#include "keyexpr/keyexpr.hpp"

#include <vector>

#include "config/utf8.hpp"

namespace zenoh::detail::keyexpr {

namespace {

constexpr std::string_view kSingleWild = "*";
constexpr std::string_view kDoubleWild = "**";
constexpr std::string_view kDollarStar = "$*";

std::vector<std::string_view> split_chunks(std::string_view text) {
  std::vector<std::string_view> chunks;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t slash = text.find('/', pos);
    if (slash == std::string_view::npos) {
      chunks.push_back(text.substr(pos));
      return chunks;
    }
    chunks.push_back(text.substr(pos, slash - pos));
    pos = slash + 1;
  }
}

bool is_wild_chunk(std::string_view chunk) { return chunk == kSingleWild || chunk == kDoubleWild; }

std::optional<Defect> check_chunk(std::string_view chunk) {
  if (chunk.empty()) return Defect::EmptyChunk;
  if (is_wild_chunk(chunk)) return std::nullopt;
  if (chunk == kDollarStar) return Defect::LoneDollarStar;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const char c = chunk[i];
    if (c == '#' || c == '?') return Defect::ForbiddenCharacter;
    if (c == '*' && (i == 0 || chunk[i - 1] != '$')) return Defect::StarInChunk;
    if (c == '$') {
      if (i + 1 >= chunk.size() || chunk[i + 1] != '*') return Defect::UnboundDollar;
      if (i + 2 < chunk.size() && chunk[i + 2] == '$') {
        return i + 3 < chunk.size() && chunk[i + 3] == '*' ? Defect::DollarStarRun : Defect::UnboundDollar;
      }
    }
  }
  return std::nullopt;
}

// A chunk as a pattern: literal bytes and kStar for each "$*".
constexpr int kStar = -1;

std::vector<int> pattern_of(std::string_view chunk) {
  std::vector<int> tokens;
  tokens.reserve(chunk.size());
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (chunk[i] == '$' && i + 1 < chunk.size() && chunk[i + 1] == '*') {
      tokens.push_back(kStar);
      ++i;
    } else {
      tokens.push_back(static_cast<unsigned char>(chunk[i]));
    }
  }
  return tokens;
}

// Table of (n+1) x (m+1) results filled from the ends towards the start.
class Table {
 public:
  Table(std::size_t n, std::size_t m) : width_(m + 1), cells_((n + 1) * (m + 1), 0) {}
  bool get(std::size_t i, std::size_t j) const { return cells_[i * width_ + j] != 0; }
  void set(std::size_t i, std::size_t j, bool v) { cells_[i * width_ + j] = v ? 1 : 0; }

 private:
  std::size_t width_;
  std::vector<unsigned char> cells_;
};

// Beyond this many cells (16 MiB) two expressions are taken as unrelated:
// only hostile input gets there, and it must not cost unbounded memory.
constexpr std::size_t kMaxTableCells = std::size_t{1} << 24;

// Fills the table of "suffix i of one side against suffix j of the other"
// from the ends towards the start; `cell` decides one entry from those after it.
template <class Cell>
bool solve(std::size_t n, std::size_t m, Cell cell) {
  if (n + 1 > kMaxTableCells / (m + 1)) return false;
  Table t(n, m);
  for (std::size_t i = n + 1; i-- > 0;) {
    for (std::size_t j = m + 1; j-- > 0;) t.set(i, j, cell(t, i, j));
  }
  return t.get(0, 0);
}

// Some non-empty string matches both sub-chunk patterns ("$*" matches any
// run of characters, the empty one included).
bool patterns_intersect(const std::vector<int>& a, const std::vector<int>& b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  return solve(n, m, [&](const Table& t, std::size_t i, std::size_t j) {
    if (i == n && j == m) return true;
    if (i < n && a[i] == kStar) return t.get(i + 1, j) || (j < m && t.get(i, j + 1));
    if (j < m && b[j] == kStar) return t.get(i, j + 1) || (i < n && t.get(i + 1, j));
    return i < n && j < m && a[i] == b[j] && t.get(i + 1, j + 1);
  });
}

// Every string matched by `inner` is matched by `outer`. Over an unbounded
// alphabet this holds exactly when `outer` matches `inner` read as text in
// which each of inner's wildcards is a symbol only a wildcard of outer matches.
bool pattern_includes(const std::vector<int>& outer, const std::vector<int>& inner) {
  const std::size_t n = outer.size();
  const std::size_t m = inner.size();
  return solve(n, m, [&](const Table& t, std::size_t i, std::size_t j) {
    if (i == n) return j == m;
    if (outer[i] == kStar) return t.get(i + 1, j) || (j < m && t.get(i, j + 1));
    return j < m && inner[j] != kStar && outer[i] == inner[j] && t.get(i + 1, j + 1);
  });
}

bool chunk_intersects(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (is_verbatim_chunk(a) || is_verbatim_chunk(b)) return false;
  if (a == kSingleWild || b == kSingleWild) return true;
  if (a.find('$') == std::string_view::npos && b.find('$') == std::string_view::npos) return false;
  return patterns_intersect(pattern_of(a), pattern_of(b));
}

// Neither chunk is "**".
bool chunk_includes(std::string_view outer, std::string_view inner) {
  if (outer == inner) return true;
  if (is_verbatim_chunk(outer) || is_verbatim_chunk(inner)) return false;
  if (outer == kSingleWild) return true;
  if (inner == kSingleWild || outer.find('$') == std::string_view::npos) return false;
  return pattern_includes(pattern_of(outer), pattern_of(inner));
}

}  // namespace

std::string_view describe(Defect defect) noexcept {
  switch (defect) {
    case Defect::Empty: return "empty key expression";
    case Defect::EmptyChunk: return "empty chunks are forbidden, as well as leading and trailing slashes";
    case Defect::ForbiddenCharacter: return "'#' and '?' are forbidden characters";
    case Defect::StarInChunk: return "'*' may only be a whole chunk, \"**\" or part of \"$*\"";
    case Defect::UnboundDollar: return "'$' is only allowed in \"$*\"";
    case Defect::DollarStarRun: return "\"$*$*\" must be replaced by \"$*\"";
    case Defect::LoneDollarStar: return "a \"$*\" chunk must be replaced by \"*\"";
    case Defect::DoubleWildAfterDoubleWild: return "\"**/**\" must be replaced by \"**\"";
    case Defect::SingleWildAfterDoubleWild: return "\"**/*\" must be replaced by \"*/**\"";
    case Defect::InvalidUtf8: return "key expressions must be valid UTF-8";
  }
  return "invalid key expression";
}

bool is_verbatim_chunk(std::string_view chunk) noexcept { return !chunk.empty() && chunk.front() == '@'; }

std::optional<Defect> check_canon(std::string_view text) {
  if (text.empty()) return Defect::Empty;
  if (!is_valid_utf8(text)) return Defect::InvalidUtf8;
  std::string_view previous;
  for (const std::string_view chunk : split_chunks(text)) {
    if (auto defect = check_chunk(chunk)) return defect;
    if (previous == kDoubleWild && chunk == kDoubleWild) return Defect::DoubleWildAfterDoubleWild;
    if (previous == kDoubleWild && chunk == kSingleWild) return Defect::SingleWildAfterDoubleWild;
    previous = chunk;
  }
  return std::nullopt;
}

std::string canonize(std::string_view text) {
  std::vector<std::string> chunks;
  for (const std::string_view raw : split_chunks(text)) {
    std::string chunk;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Keep one "$*" of each run of them.
      if (raw.compare(i, 2, kDollarStar) == 0 && chunk.size() >= 2 &&
          std::string_view(chunk).substr(chunk.size() - 2) == kDollarStar) {
        ++i;
        continue;
      }
      chunk.push_back(raw[i]);
    }
    if (chunk == kDollarStar) chunk = kSingleWild;
    chunks.push_back(std::move(chunk));
  }

  std::string out;
  // The first chunk never gets a leading '/' unless it is itself empty.
  bool first = true;
  const auto emit = [&](std::string_view chunk) {
    if (first) {
      out.append(chunk);
      first = false;
    } else {
      out.push_back('/');
      out.append(chunk);
    }
  };
  for (std::size_t i = 0; i < chunks.size();) {
    if (!is_wild_chunk(chunks[i])) {
      emit(chunks[i]);
      ++i;
      continue;
    }
    std::size_t singles = 0;
    bool has_double = false;
    for (; i < chunks.size() && is_wild_chunk(chunks[i]); ++i) {
      if (chunks[i] == kDoubleWild) {
        has_double = true;
      } else {
        ++singles;
      }
    }
    for (std::size_t s = 0; s < singles; ++s) emit(kSingleWild);
    if (has_double) emit(kDoubleWild);
  }
  return out;
}

bool intersects(std::string_view a_text, std::string_view b_text) {
  if (a_text == b_text) return true;
  // Without wildcards on either side only the identical key matches.
  if (a_text.find('*') == std::string_view::npos && b_text.find('*') == std::string_view::npos) return false;
  const auto a = split_chunks(a_text);
  const auto b = split_chunks(b_text);
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // "**" spans zero or more chunks, never a verbatim one.
  return solve(n, m, [&](const Table& t, std::size_t i, std::size_t j) {
    if (i == n && j == m) return true;
    if (i < n && a[i] == kDoubleWild) return t.get(i + 1, j) || (j < m && !is_verbatim_chunk(b[j]) && t.get(i, j + 1));
    if (j < m && b[j] == kDoubleWild) return t.get(i, j + 1) || (i < n && !is_verbatim_chunk(a[i]) && t.get(i + 1, j));
    return i < n && j < m && t.get(i + 1, j + 1) && chunk_intersects(a[i], b[j]);
  });
}

bool includes(std::string_view outer_text, std::string_view inner_text) {
  if (outer_text == inner_text) return true;
  if (outer_text.find('*') == std::string_view::npos) return false;
  const auto outer = split_chunks(outer_text);
  const auto inner = split_chunks(inner_text);
  const std::size_t n = outer.size();
  const std::size_t m = inner.size();
  // Only an outer "**" can cover an inner "**".
  return solve(n, m, [&](const Table& t, std::size_t i, std::size_t j) {
    if (i == n) return j == m;
    if (outer[i] == kDoubleWild) {
      return t.get(i + 1, j) || (j < m && !is_verbatim_chunk(inner[j]) && t.get(i, j + 1));
    }
    return j < m && inner[j] != kDoubleWild && t.get(i + 1, j + 1) && chunk_includes(outer[i], inner[j]);
  });
}

}  // namespace zenoh::detail::keyexpr
