/*
 * Cuts a query text into tokens that follow one another without gap or overlap, so joining them
 * gives the text back. SqlTokenize first locates every dollar-quote tag and block-comment mark,
 * then moves a read position from left to right. At each position a delimited span with a closer
 * wins; otherwise the rule table decides, and a character no rule accepts becomes an error token.
 * The rules and their combined automaton are built once on first use and shared by later calls.
 */
#include "files/ask/lexer.h"

#include <absl/strings/str_replace.h>
#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "files/ask/pycompat.h"

namespace ks::files::ask {
namespace {

struct KeywordEntry {
  std::string_view word;
  TokKind kind;
};

// Must stay sorted by `word` in byte order and hold upper-case words: KeywordKind finds entries by
// binary search and would miss one out of place.
constexpr KeywordEntry kKeywords[] = {
#include "files/ask/keywords.inc"
};

// Look-behind test: the character before the position and whether the
// position is the start of the text.
using Behind = bool (*)(char32_t before, bool at_start);

struct LexRule {
  std::string pattern;  // as compiled
  std::unique_ptr<const RE2> re;
  // The token ends where this group ends, so a rule can demand what follows without taking it. RE2
  // has no look-ahead to do that.
  int group = 0;
  std::optional<TokKind> tt;  // empty for the keyword row
  Behind behind = nullptr;
  // Range of bytes a match can begin with (a cheap filter before matching).
  unsigned char first_lo = 0;
  unsigned char first_hi = 0xFF;
};

// Expands two shorthands before compiling: `\A_` becomes one letter, and `\N_` one character that
// is neither a letter nor "_", or the end of the text. Left alone, `\A` would mean the start of
// the text to RE2. The case-insensitive group makes A-Z cover a-z as well.
LexRule Lr(std::string_view pattern, int group, std::optional<TokKind> tt,
           Behind behind = nullptr) {
  std::string p = absl::StrReplaceAll(std::string(pattern),
                                      {{R"(\A_)", "[A-ZÀ-Ü]"}, {R"(\N_)", "(?:[^_A-ZÀ-Ü]|\\z)"}});
  LexRule rule;
  // `pattern` feeds the combined set and `re` measures the match, so both have to come from the
  // same expression or the set would report the wrong rules.
  rule.pattern = PyRePattern(R"(\A(?i:)" + p + ")");
  rule.re = PyRe(R"(\A(?i:)" + p + ")");
  rule.group = group;
  rule.tt = tt;
  rule.behind = behind;
  std::string min, max;
  // When RE2 can give no range, the defaults 0 and 0xFF stay and the filter lets every byte
  // through.
  if (rule.re->PossibleMatchRange(&min, &max, 2) && !max.empty()) {
    rule.first_lo = min.empty() ? 0 : static_cast<unsigned char>(min[0]);
    rule.first_hi = static_cast<unsigned char>(max[0]);
  }
  return rule;
}

// In "a:b" the colon follows a word character, so ":b" is no placeholder and the colon falls
// through to the punctuation rule.
bool BehindPlaceholder(char32_t before, bool at_start) { return at_start || !IsWord(before); }
// Makes a word right after a period a name even when it is also a keyword, as `order` is in
// "t.order".
bool BehindAfterPeriod(char32_t before, bool at_start) { return !at_start && before == '.'; }
// Tells a bracketed name from a subscript: "[a b]" at the start is one name, while the bracket in
// "x[1]" follows a word character and becomes punctuation.
bool BehindBracketName(char32_t before, bool at_start) {
  return at_start || !(IsWord(before) || before == ']' || before == ')');
}

// Order is meaning here: the first rule that applies wins, not the longest match. A specific rule
// has to stand above the general one that would also match, as the "--+" hint does above the plain
// comment. Inserting or moving a row can change the kind of existing tokens.
std::vector<LexRule> BuildRules() {
  using K = TokKind;
  std::vector<LexRule> r;
  r.push_back(Lr(R"((?:--|# )\+[^\r\n]*(?:\r\n|\r|\n|\z))", 0, K::kCommentSingleHint));
  // The blank after "#" is required, so "#tmp" is left for the name rule further down. The token
  // includes its line ending.
  r.push_back(Lr(R"((?:--|# )[^\r\n]*(?:\r\n|\r|\n|\z))", 0, K::kCommentSingle));
  r.push_back(Lr(R"(\r\n|\r|\n)", 0, K::kWhitespaceNewline));
  r.push_back(Lr(R"(\s)", 0, K::kWhitespace));
  r.push_back(Lr(R"(:=)", 0, K::kAssignment));
  r.push_back(Lr(R"(::)", 0, K::kPunctuation));
  r.push_back(Lr(R"(\*)", 0, K::kWildcard));
  r.push_back(Lr(R"(`(?:``|[^`])*`)", 0, K::kName));
  r.push_back(Lr(R"(´(?:´´|[^´])*´)", 0, K::kName));
  r.push_back(Lr(R"(\?)", 0, K::kNamePlaceholder));
  r.push_back(Lr(R"(%(?:\(\w+\))?s)", 0, K::kNamePlaceholder));
  r.push_back(Lr(R"([$:?]\w+)", 0, K::kNamePlaceholder, BehindPlaceholder));
  r.push_back(Lr(R"(\\\w+)", 0, K::kGenericCommand));
  r.push_back(Lr(R"((CASE|IN|VALUES|USING|FROM|AS)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((?:@|##|#)\A_\w+)", 0, K::kName));
  // Only the part before the blanks and the period is taken: "t . x" gives "t" here, and the rest
  // is read by later steps.
  r.push_back(Lr(R"((\A_\w*)\s*\.(?:[^\p{Nd}]|\z))", 1, K::kName));
  r.push_back(Lr(R"(\A_\w*)", 0, K::kName, BehindAfterPeriod));
  r.push_back(Lr(R"((\A_\w*)\()", 1, K::kName));
  r.push_back(Lr(R"(-?0x[\p{Nd}A-F]+)", 0, K::kLiteralNumberHexadecimal));
  // The three decimal rules run from most to least specific: "1.5e3" is taken whole here, "1.5" by
  // the next row and "15" by the last. With the integer rule first, "1.5" would be cut at the
  // period.
  r.push_back(Lr(R"(-?\d+(?:\.\d+)?E-?\d+)", 0, K::kLiteralNumberFloat));
  r.push_back(Lr(R"((-?(?:\d+\.\d*|\.\d+))\N_)", 1, K::kLiteralNumberFloat));
  r.push_back(Lr(R"((-?\d+)\N_)", 1, K::kLiteralNumberInteger));
  // A quote may be doubled or follow a backslash, but the backslash also counts as an ordinary
  // character. If no later quote can close the string, `'a\'` is therefore complete as it stands.
  r.push_back(Lr(R"('(?:''|\\'|[^'])*')", 0, K::kLiteralStringSingle));
  r.push_back(Lr(R"("(?:""|\\"|[^"])*")", 0, K::kLiteralStringSymbol));
  r.push_back(Lr(R"(""|"[^\n]*?[^\\]")", 0, K::kLiteralStringSymbol));
  r.push_back(Lr(R"(\[[^\]\[]+\])", 0, K::kName, BehindBracketName));
  r.push_back(Lr(R"(((?:(?:LEFT\s+|RIGHT\s+|FULL\s+)?(?:INNER\s+|OUTER\s+|STRAIGHT\s+)?)"
                 R"(|(?:CROSS\s+|NATURAL\s+)?)?JOIN)\B)",
                 1, K::kKeyword));
  r.push_back(Lr(R"((END(?:\s+IF|\s+LOOP|\s+WHILE|\s+FOR|\s+CASE)?)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((IF\s+(?:NOT\s+)?EXISTS)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((NOT\s+NULL)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"(((?:ASC|DESC)(?:\s+NULLS\s+(?:FIRST|LAST))?)\B)", 1, K::kKeywordOrder));
  r.push_back(Lr(R"((ASC|DESC)\B)", 1, K::kKeywordOrder));
  r.push_back(Lr(R"((NULLS\s+(?:FIRST|LAST))\B)", 1, K::kKeywordOrder));
  r.push_back(Lr(R"((UNION\s+ALL)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((CREATE(?:\s+OR\s+REPLACE)?)\B)", 1, K::kKeywordDdl));
  r.push_back(Lr(R"((DOUBLE\s+PRECISION)\B)", 1, K::kNameBuiltin));
  r.push_back(Lr(R"((GROUP\s+BY)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((ORDER\s+BY)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((PRIMARY\s+KEY)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((HANDLER\s+FOR)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((GO\s\d+)\B)", 1, K::kKeyword));
  r.push_back(Lr(R"((LATERAL\s+VIEW\s+(?:EXPLODE|INLINE|PARSE_URL_TUPLE|POSEXPLODE|STACK))\B)", 1,
                 K::kKeyword));
  r.push_back(Lr(R"((?:AT|WITH')\s+TIME\s+ZONE\s+'[^']+')", 0, K::kKeywordTzCast));
  r.push_back(Lr(R"(((?:NOT\s+)?(?:LIKE|ILIKE|RLIKE))\B)", 1, K::kOperatorComparison));
  r.push_back(Lr(R"(((?:NOT\s+)?REGEXP(?:\s+BINARY)?)\B)", 1, K::kOperatorComparison));
  // The catch-all for words, placed after the phrase rules so that they get the first try. It has
  // no kind of its own; the keyword table supplies one. Digits may lead, so "1FROM", which the
  // integer rule rejects because a letter follows, is one word here.
  r.push_back(Lr(R"(\w[$#\w]*)", 0, std::nullopt));
  r.push_back(Lr(R"([;:()\[\],.])", 0, K::kPunctuation));
  // Has to precede the two character-run rules below, which would split "->" into "-" and ">", and
  // "<@" into "<" and "@".
  r.push_back(Lr(R"(->>?|#>>?|@>|<@|\?\|?|\?&|-|#-)", 0, K::kOperator));
  r.push_back(Lr(R"([<>=~!]+)", 0, K::kOperatorComparison));
  r.push_back(Lr(R"([+/@#%^&|^-]+)", 0, K::kOperator));
  return r;
}

const std::vector<LexRule>& Rules() {
  static const std::vector<LexRule> kRules = BuildRules();
  return kRules;
}

// All rules as one set: a single pass tells which rules match at a position,
// so only those are run for their exact extent.
const RE2::Set& RuleSet() {
  static const std::unique_ptr<RE2::Set> kSet = [] {
    RE2::Options options;
    options.set_log_errors(false);
    // 64 << 20 is 64 MiB for the automaton. Matching can still exhaust it, and MatchRules handles
    // that case.
    options.set_max_mem(64 << 20);
    auto s = std::make_unique<RE2::Set>(options, RE2::ANCHOR_START);
    for (const LexRule& rule : Rules()) {
      // Add numbers the patterns from 0 in the order they are added, so a reported index is also
      // the index into Rules().
      if (s->Add(rule.pattern, nullptr) < 0) std::abort();  // fixed patterns
    }
    if (!s->Compile()) std::abort();
    return s;
  }();
  return *kSet;
}

const RE2& DollarTag() {
  // A tag starts with a letter or "_", so "$$" and "$a1$" match but "$1$" does not.
  static const std::unique_ptr<const RE2> kRe = PyRe(R"(\A\$(?:(?i:[_A-ZÀ-Ü])\w*)?\$)");
  return *kRe;
}

// Patterns cannot match invalid UTF-8 bytes the way the lexer wants (as one
// non-word character each), so they run over a copy in which every invalid
// byte is replaced by a control byte that no rule names.
std::string LexView(std::string_view text) {
  std::string view(text);
  size_t i = 0;
  while (i < view.size()) {
    auto [c, len] = DecodeRune(std::string_view(view).substr(i));
    // DecodeRune marks an invalid byte by length 1; a real U+FFFD in the text takes three bytes
    // and is kept. Swapping one byte for one byte keeps offsets equal, so a length measured on the
    // copy also holds for the original.
    if (c == 0xFFFD && len == 1) view[i] = '\x01';
    i += len;
  }
  return view;
}

struct SpanOpener {
  size_t pos = 0;
  size_t end = 0;
  std::string tag;
  TokKind tt = TokKind::kLiteral;
};

struct Spans {
  std::vector<SpanOpener> openers;  // ascending by pos
  // For each tag, the start and end of every place it occurs, ascending by start so that
  // SqlTokenize can search by halving.
  std::map<std::string, std::vector<std::pair<size_t, size_t>>, std::less<>> closers;
};

// Gathers all marks in advance because RE2 has no back-references to pair "$tag$" with its own
// repeat. It also means that an opener without a closer costs one lookup instead of a scan to the
// end of the text.
Spans DelimitedSpans(std::string_view text) {
  Spans spans;
  if (text.find('$') != std::string_view::npos) {
    // Advances one byte even after a match, because tags can share a "$": "$a$b$" holds both "$a$"
    // at 0 and "$b$" at 2.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '$') continue;
      re2::StringPiece m;
      const std::string_view rest = text.substr(i);
      if (!DollarTag().Match(rest, 0, rest.size(), RE2::ANCHOR_START, &m, 1)) continue;
      std::string tag(m.data(), m.size());
      // Every occurrence can close a span, including one that the test below bars from opening.
      spans.closers[tag].emplace_back(i, i + tag.size());
      bool may_open = i == 0;
      if (!may_open) {
        const char32_t before = DecodeLastRune(text.substr(0, i)).first;
        // A tag glued to a word, a double quote or another "$" does not open a span, so the "$$"
        // in "a$$" is recorded as a closer only.
        may_open = !IsWord(before) && before != '"' && before != '$';
      }
      if (may_open) {
        // A braced list is evaluated left to right, so tag.size() is read before `tag` is moved
        // from.
        spans.openers.push_back({i, i + tag.size(), std::move(tag), TokKind::kLiteral});
      }
    }
  }
  if (text.find("/*") != std::string_view::npos) {
    std::vector<SpanOpener> comments;
    size_t i = 0;
    while (i + 1 < text.size()) {
      if (text[i] == '/' && text[i + 1] == '*') {
        const bool hint = i + 2 < text.size() && text[i + 2] == '+';
        const size_t end = i + (hint ? 3 : 2);
        comments.push_back(
            {i, end, "/*", hint ? TokKind::kCommentMultilineHint : TokKind::kCommentMultiline});
        i = end;
      } else {
        ++i;
      }
    }
    auto& closers = spans.closers["/*"];
    size_t j = 0;
    while (j + 1 < text.size()) {
      if (text[j] == '*' && text[j + 1] == '/') {
        closers.emplace_back(j, j + 2);
        j += 2;
      } else {
        ++j;
      }
    }
    // A "$" and a "/*" never share a position, so merging keeps one opener
    // per position.
    std::vector<SpanOpener> merged;
    merged.reserve(spans.openers.size() + comments.size());
    std::merge(std::make_move_iterator(spans.openers.begin()),
               std::make_move_iterator(spans.openers.end()),
               std::make_move_iterator(comments.begin()), std::make_move_iterator(comments.end()),
               std::back_inserter(merged),
               [](const SpanOpener& a, const SpanOpener& b) { return a.pos < b.pos; });
    spans.openers = std::move(merged);
  }
  return spans;
}

// Tries rule `idx` at `a`: the token length, or 0 when it does not apply.
size_t TryRule(const LexRule& rule, std::string_view rest, char32_t before, bool at_start) {
  // RE2 has no look-behind either, so the preceding character is tested in code, ahead of the
  // costlier match.
  if (rule.behind != nullptr && !rule.behind(before, at_start)) return 0;
  // Two slots are enough because `group` is 0 or 1 in the whole table; a rule using group 2 would
  // need a larger array.
  re2::StringPiece sub[2];
  if (!rule.re->Match(rest, 0, rest.size(), RE2::ANCHOR_START, sub, rule.group + 1)) return 0;
  const re2::StringPiece& g = sub[rule.group];
  if (g.data() == nullptr) return 0;
  // Measures from the read position to the end of the group. For "count(" the match spans 6 bytes
  // but group 1 ends at 5, so the token is "count". An empty group gives 0, which callers treat as
  // no match.
  return static_cast<size_t>(g.data() - rest.data()) + g.size();
}

// Length of the token the rule table gives at `a`, and its kind.
// `hits` is scratch space reused across calls.
std::pair<size_t, TokKind> MatchRules(std::string_view text, std::string_view view, size_t a,
                                      std::vector<int>& hits) {
  const std::string_view rest = view.substr(a);
  // The value used at position 0 is a filler: each look-behind test settles that case from
  // `at_start` alone.
  const char32_t before = a == 0 ? 0xFFFD : DecodeLastRune(text.substr(0, a)).first;
  const std::vector<LexRule>& rules = Rules();
  auto emit = [&](const LexRule& rule, size_t len) -> std::pair<size_t, TokKind> {
    if (rule.tt) return {len, *rule.tt};
    return {len, KeywordKind(PyUpper(text.substr(a, len)))};
  };
  hits.clear();
  RE2::Set::ErrorInfo info{};
  if (RuleSet().Match(rest, &hits, &info)) {
    // Ascending indices restore table order, on which the choice of the first applicable rule
    // depends.
    std::sort(hits.begin(), hits.end());
    for (int idx : hits) {
      const LexRule& rule = rules[static_cast<size_t>(idx)];
      // A hit can still fail, since the set knows nothing of the look-behind tests; the next hit
      // is then tried.
      if (const size_t len = TryRule(rule, rest, before, a == 0); len > 0) return emit(rule, len);
    }
  } else if (info.kind != RE2::Set::kNoError) {
    // The set's automaton ran out of memory: try the rules one by one.
    const auto first = static_cast<unsigned char>(rest[0]);
    for (const LexRule& rule : rules) {
      if (first < rule.first_lo || first > rule.first_hi) continue;
      if (const size_t len = TryRule(rule, rest, before, a == 0); len > 0) return emit(rule, len);
    }
  }
  // Takes one character from the original text, so an invalid byte stands alone. The minimum of 1
  // keeps the caller's loop moving.
  const size_t len = std::max<size_t>(1, DecodeRune(text.substr(a)).second);
  return {len, TokKind::kError};
}

}  // namespace

std::string_view KindName(TokKind kind) {
  // Indexed by the numeric value of TokKind, so the names must follow the enumerators' order; a
  // kind added there needs its name at the same place here.
  static constexpr std::array<std::string_view, 29> kNames = {
      "Comment.Single",
      "Comment.Single.Hint",
      "Comment.Multiline",
      "Comment.Multiline.Hint",
      "Text.Whitespace",
      "Text.Whitespace.Newline",
      "Assignment",
      "Punctuation",
      "Wildcard",
      "Name",
      "Name.Placeholder",
      "Name.Builtin",
      "Generic.Command",
      "Keyword",
      "Keyword.Order",
      "Keyword.DDL",
      "Keyword.DML",
      "Keyword.DCL",
      "Keyword.CTE",
      "Keyword.TZCast",
      "Literal",
      "Literal.Number.Hexadecimal",
      "Literal.Number.Float",
      "Literal.Number.Integer",
      "Literal.String.Single",
      "Literal.String.Symbol",
      "Operator",
      "Operator.Comparison",
      "Error",
  };
  return kNames[static_cast<size_t>(kind)];
}

bool IsKeywordKind(TokKind kind) {
  switch (kind) {
    case TokKind::kKeyword:
    case TokKind::kKeywordOrder:
    case TokKind::kKeywordDdl:
    case TokKind::kKeywordDml:
    case TokKind::kKeywordDcl:
    case TokKind::kKeywordCte:
    case TokKind::kKeywordTzCast:
      return true;
    default:
      return false;
  }
}

// Expects the word already in upper case: "select" would not be found and would come back as a
// plain name.
TokKind KeywordKind(std::string_view upper_word) {
  const auto* end = std::end(kKeywords);
  const auto* it =
      std::lower_bound(std::begin(kKeywords), end, upper_word,
                       [](const KeywordEntry& e, std::string_view w) { return e.word < w; });
  if (it != end && it->word == upper_word) return it->kind;
  return TokKind::kName;
}

std::string SqlStatement::String() const {
  std::string out;
  for (const SqlTok& tok : tokens) out.append(tok.v);
  return out;
}

std::vector<SqlTok> SqlTokenize(std::string_view text) {
  std::vector<SqlTok> tokens;
  if (text.empty()) return tokens;
  const Spans spans = DelimitedSpans(text);
  std::string view_storage;
  std::string_view view = text;
  // Pure ASCII holds no invalid UTF-8, so the common case is matched in place without a copy.
  if (!std::all_of(text.begin(), text.end(),
                   [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    view_storage = LexView(text);
    view = view_storage;
  }
  tokens.reserve(text.size() / 3 + 1);
  std::vector<int> hits;
  size_t opener_idx = 0;
  size_t a = 0;
  while (a < text.size()) {
    while (opener_idx < spans.openers.size() && spans.openers[opener_idx].pos < a) {
      ++opener_idx;
    }
    if (opener_idx < spans.openers.size() && spans.openers[opener_idx].pos == a) {
      const SpanOpener& opener = spans.openers[opener_idx];
      const auto found = spans.closers.find(opener.tag);
      if (found != spans.closers.end()) {
        const auto& ranges = found->second;
        const auto close = std::lower_bound(
            ranges.begin(), ranges.end(), opener.end,
            [](const std::pair<size_t, size_t>& r, size_t pos) { return r.first < pos; });
        if (close != ranges.end()) {
          tokens.push_back({opener.tt, text.substr(a, close->second - a)});
          a = close->second;
          continue;
        }
      }
    }
    auto [len, kind] = MatchRules(text, view, a, hits);
    tokens.push_back({kind, text.substr(a, len)});
    a += len;
  }
  return tokens;
}

}  // namespace ks::files::ask
