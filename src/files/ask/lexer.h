// File: files/ask/lexer.h
//
// The gate's own SQL lexer and statement splitter, independent of DuckDB.
// SqlTokenize covers every byte of any input with tokens (an unmatched
// character becomes an kError token), so it never fails; concatenating the
// tokens' texts gives the input back. SqlparseParse groups tokens into
// statements, keeping a ";" inside BEGIN ... END blocks within its statement.
//
// Tokens hold views into the text they were made from: the text must outlive
// them. The rule and keyword tables are built once and only read afterwards,
// so any number of threads may tokenise at once.
//
// Example:
//   for (const SqlStatement& st : NonEmptyStatements(text)) Use(st.String());
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::files::ask {

enum class TokKind {
  kCommentSingle,
  kCommentSingleHint,
  kCommentMultiline,
  kCommentMultilineHint,
  kWhitespace,
  kWhitespaceNewline,
  kAssignment,
  kPunctuation,
  kWildcard,
  kName,
  kNamePlaceholder,
  kNameBuiltin,
  kGenericCommand,
  kKeyword,
  kKeywordOrder,
  kKeywordDdl,
  kKeywordDml,
  kKeywordDcl,
  kKeywordCte,
  kKeywordTzCast,
  kLiteral,
  kLiteralNumberHexadecimal,
  kLiteralNumberFloat,
  kLiteralNumberInteger,
  kLiteralStringSingle,
  kLiteralStringSymbol,
  kOperator,
  kOperatorComparison,
  kError,
};

// The dotted name of a kind, e.g. "Comment.Single.Hint".
std::string_view KindName(TokKind kind);
// Keyword or any Keyword.* kind.
bool IsKeywordKind(TokKind kind);

struct SqlTok {
  TokKind t;
  std::string_view v;  // the exact input bytes of the token
  // Text.Whitespace or Text.Whitespace.Newline.
  bool IsWhitespace() const {
    return t == TokKind::kWhitespace || t == TokKind::kWhitespaceNewline;
  }
};

struct SqlStatement {
  std::vector<SqlTok> tokens;
  std::string String() const;
};

// The kind of an upper-case word in the keyword table, or kName when absent.
TokKind KeywordKind(std::string_view upper_word);

std::vector<SqlTok> SqlTokenize(std::string_view text);
// The statements in order; trailing white space alone makes no statement.
std::vector<SqlStatement> SqlparseParse(std::string_view text);
// The statements whose text is not empty once trimmed of white space.
std::vector<SqlStatement> NonEmptyStatements(std::string_view text);

}  // namespace ks::files::ask
