// The start check and the word checks: what a statement may begin with, and which words,
// hints, parameters and calls may appear in it.
#include "absl/strings/match.h"
#include "base/strings.h"
#include "live/guard/internal/rules.h"
#include "live/guard/internal/tables.h"

namespace ks::live::guard::internal {
namespace {

// The %s is filled in by Format; the text itself is not a printf format.
constexpr std::string_view kDeniedFunctionDetail =
    "%s is not allowed: it can wait, lock, write or read outside the exposed tables";

// Replaces the first %s only, and does not scan the inserted value again, so a percent sign in a
// name from the query is harmless to the result.
std::string Format(std::string_view format, std::string_view value) {
  std::string out(format);
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// Sequences change when read, so every way of reading one is refused.
Step SequenceWords(const Statement& st, size_t idx) {
  const LexToken& tok = st.tokens[idx];
  if (tok.kind != TokenKind::kWord) return std::nullopt;
  // All three words must follow one another, so a column that is merely called NEXT passes.
  if ((tok.upper == "NEXT" || tok.upper == "PREVIOUS") && st.WordAt(idx + 1, "VALUE") &&
      st.WordAt(idx + 2, "FOR")) {
    return Refuse(Rule::kDeniedFunction,
                  "reading a sequence is not allowed: NEXT VALUE FOR changes it",
                  ks::StrCat(tok.text, " VALUE FOR"));
  }
  // Catches the form seq.NEXTVAL. Without a dot before it the word goes on to the function checks
  // in WordChecks.
  if ((tok.upper == "NEXTVAL" || tok.upper == "CURRVAL") && st.AfterDot(idx)) {
    return Refuse(Rule::kDeniedFunction, "reading a sequence is not allowed: NEXTVAL changes it",
                  std::string(tok.text));
  }
  return std::nullopt;
}

// Looks for PROCEDURE, an unquoted word and an opening parenthesis in a row; the null test on the
// next token must come before it is indexed.
Step MysqlWords(const Statement& st, size_t idx) {
  const LexToken& tok = st.tokens[idx];
  if (tok.IsWord("PROCEDURE") && st.At(idx + 1) != nullptr &&
      st.tokens[idx + 1].kind == TokenKind::kWord && st.PunctAt(idx + 2, '(')) {
    return Refuse(Rule::kDeniedKeyword,
                  "a PROCEDURE clause is not allowed: only reading is permitted",
                  ks::StrCat("PROCEDURE ", st.tokens[idx + 1].text));
  }
  return std::nullopt;
}

// Called by FunctionWords for names that are followed by a call, after the list of denied
// functions has been tried.
Step OracleXml(const Statement& st, size_t idx, const std::string& name) {
  const std::string written(st.tokens[idx].text);
  // This is a method on the result of a call, as in f(x).name(): the dot is at idx - 1 and the
  // closing parenthesis at idx - 2. Only methods that IsXmlMethod lists pass, so an unknown one is
  // refused.
  if (st.AfterDot(idx) && idx >= 2 && st.tokens[idx - 2].IsPunct(')')) {
    if (IsXmlMethod(name)) return std::nullopt;
    return Refuse(
        Rule::kDeniedFunction,
        Format("the %s method is not allowed: it can read outside the exposed tables", name),
        written);
  }
  // Works as an allow list: a called name containing XML is refused unless IsXmlBuilder knows it.
  if (absl::StrContains(name, "XML") && !IsXmlBuilder(name)) {
    return Refuse(Rule::kDeniedFunction,
                  Format("%s is not allowed: XML functions that parse, query or transform text "
                         "can read outside the exposed tables",
                         name),
                  written);
  }
  if (name == "TRANSFORM") {
    return Refuse(
        Rule::kDeniedFunction,
        "TRANSFORM is not allowed: an XSLT stylesheet can read outside the exposed tables",
        written);
  }
  return std::nullopt;
}

// Tests one name against the engine's function rules. The general list comes first, then the rules
// for one engine, and nullopt means that no rule here objects.
Step FunctionWords(const Statement& st, size_t idx, const std::string& name) {
  const bool called = st.Called(idx);
  const std::string written(st.tokens[idx].text);
  if (called && IsDeniedFunction(st.engine, name)) {
    return Refuse(Rule::kDeniedFunction, Format(kDeniedFunctionDetail, name), written);
  }
  if (st.engine == Engine::kPostgres) {
    // Matches anywhere in the name, so QUERY_TO_XML_AND_XMLSCHEMA is caught as well as
    // QUERY_TO_XML.
    if (called && absl::StrContains(name, "_TO_XML")) {
      return Refuse(Rule::kDeniedFunction,
                    Format("%s is not allowed: it reads a table or a query given as text", name),
                    written);
    }
    const bool privilege = name.starts_with("HAS_") && name.ends_with("_PRIVILEGE");
    if (called && (name == "CURRENT_SETTING" || name == "ROW_SECURITY_ACTIVE" || privilege)) {
      return Refuse(Rule::kDeniedFunction,
                    Format("%s is not allowed: it reads text as a setting or catalog name", name),
                    written);
    }
    // TO_REGCLASS is reduced to REGCLASS, so one lookup covers the function and the type. Unlike
    // the tests above, this one does not ask for a call, because a cast such as x::regclass has no
    // parenthesis after the name.
    std::string_view bare = name;
    if (bare.starts_with("TO_")) bare.remove_prefix(3);
    if (IsRegType(bare)) {
      return Refuse(Rule::kDeniedFunction,
                    Format("%s is not allowed: it reads text as a catalog name", name), written);
    }
  }
  if (st.engine == Engine::kOracle && called) return OracleXml(st, idx, name);
  return std::nullopt;
}

// Judges a whole dotted name once, from its first part. For pkg.proc(1) the walk ends with last on
// proc and written as pkg.proc; when the loop in CheckWords later reaches proc, the AfterDot test
// returns at once.
Step RoutineCall(const Statement& st, size_t idx, const std::string& name,
                 const absl::flat_hash_set<std::string>& routines) {
  if (st.AfterDot(idx)) return std::nullopt;
  size_t last = idx;
  std::string written(st.tokens[idx].text);
  while (st.PunctAt(last + 1, '.') && st.At(last + 2) != nullptr && IsName(st.tokens[last + 2])) {
    ks::StrAppend(&written, ".", st.tokens[last + 2].text);
    last += 2;
  }
  if (!st.Called(last)) return std::nullopt;
  // The prefix is compared with the first part of the name, in upper case, while the message shows
  // the full dotted name.
  for (std::string_view prefix : SystemRoutinePrefixes(st.engine)) {
    if (name.starts_with(prefix)) {
      return Refuse(Rule::kDeniedFunction,
                    Format("%s is a system routine and is not allowed", written), written);
    }
  }
  // A dotted call is refused whether or not routines lists it; only an undotted name needs the
  // lookup below.
  if (last != idx) {
    return Refuse(Rule::kDeniedFunction,
                  Format("%s calls a stored routine, which is not allowed", written), written);
  }
  const std::string raw = RawIdent(st.tokens[idx]);
  // The lookup is exact after UnicodeUpper, so routines must hold names folded the same way or a
  // match is missed.
  if (routines.contains(UnicodeUpper(raw))) {
    return Refuse(Rule::kDeniedFunction,
                  Format("%s is a routine defined in this database, which is not allowed", raw),
                  std::string(st.tokens[idx].text));
  }
  return std::nullopt;
}

// Keyword, locking and sequence tests apply to unquoted words only, since a quoted name is not a
// keyword. The function and routine tests also run for quoted names, because a quoted name with a
// parenthesis after it is still a call.
Step WordChecks(const Statement& st, size_t idx, const absl::flat_hash_set<std::string>& routines) {
  const LexToken& tok = st.tokens[idx];
  const std::string name = NameUpper(tok);
  if (tok.kind == TokenKind::kWord) {
    // A denied keyword gets past this test only when it is written as a call and IsKeywordFunction
    // lists it; the checks further down still apply to it.
    if (IsDeniedKeyword(tok.upper) && !(st.Called(idx) && IsKeywordFunction(tok.upper))) {
      if (tok.upper == "UPDATE" && idx > 0 && st.tokens[idx - 1].IsWord("FOR")) {
        return Refuse(Rule::kLockingRead, "FOR UPDATE locks rows other users may be writing",
                      "FOR UPDATE");
      }
      return Refuse(Rule::kDeniedKeyword,
                    Format("%s is not allowed: only reading is permitted", tok.upper),
                    std::string(tok.text));
    }
    // Also stops FOR NO KEY UPDATE, at its second word. Other uses of FOR, such as SUBSTRING(x FOR
    // 3), go on.
    if (tok.upper == "FOR" &&
        (st.WordAt(idx + 1, "SHARE") || st.WordAt(idx + 1, "NO") || st.WordAt(idx + 1, "KEY"))) {
      return Refuse(Rule::kLockingRead, "FOR SHARE / FOR KEY SHARE locks rows",
                    ks::StrCat("FOR ", st.tokens[idx + 1].text));
    }
    if (tok.upper == "SHARE" && st.WordAt(idx + 1, "MODE")) {
      return Refuse(Rule::kLockingRead, "LOCK IN SHARE MODE locks rows", std::string(tok.text));
    }
    if (auto refusal = SequenceWords(st, idx)) return refusal;
    if (st.engine == Engine::kMysql) {
      if (auto refusal = MysqlWords(st, idx)) return refusal;
    }
  }
  // Runs before RoutineCall so that a denied function is reported with its own reason.
  if (auto refusal = FunctionWords(st, idx, name)) return refusal;
  return RoutineCall(st, idx, name, routines);
}

}  // namespace

// Leading parentheses are skipped, so ((SELECT 1)) is judged by its third token. The statement
// must hold at least one token, because the refusal quotes the first.
Step CheckStart(const Statement& st) {
  size_t idx = 0;
  while (st.PunctAt(idx, '(')) ++idx;
  const LexToken* first = st.At(idx);
  // Has to come before the next test, which accepts any other WITH.
  if (first != nullptr && first->IsWord("WITH") &&
      (st.WordAt(idx + 1, "FUNCTION") || st.WordAt(idx + 1, "PROCEDURE"))) {
    return Refuse(Rule::kNotAQuery, "a query may not define its own functions or procedures",
                  ks::StrCat("WITH ", st.tokens[idx + 1].text));
  }
  if (first != nullptr && (first->IsWord("SELECT") || first->IsWord("WITH"))) return std::nullopt;
  return Refuse(Rule::kNotAQuery, "only questions (SELECT) may be run against this database",
                std::string(st.tokens.front().text));
}

// Returns the first refusal found, or nullopt when all tokens pass. Hints get a pass of their own,
// so a hint late in the statement is reported ahead of a problem earlier in it.
Step CheckWords(const Statement& st, const absl::flat_hash_set<std::string>& routines) {
  for (const LexToken& tok : st.tokens) {
    if (tok.kind == TokenKind::kWord && IsLockingHint(tok.upper)) {
      return Refuse(Rule::kLockingRead,
                    Format("the %s hint changes locking or isolation, which is set per "
                           "connection by the administrator",
                           tok.upper),
                    std::string(tok.text));
    }
  }
  for (size_t idx = 0; idx < st.tokens.size(); ++idx) {
    const LexToken& tok = st.tokens[idx];
    if (tok.kind == TokenKind::kParam) {
      return Refuse(Rule::kParameter,
                    "the query contains a parameter or variable, which generated questions "
                    "never need",
                    std::string(tok.text));
    }
    // In Oracle the sign links a name to another database, as in emp@remote.
    if (st.engine == Engine::kOracle && tok.IsPunct('@')) {
      return Refuse(Rule::kRemoteObject, "database links reach other databases and are not allowed",
                    "@");
    }
    if (!IsName(tok)) continue;
    if (auto refusal = WordChecks(st, idx, routines)) return refusal;
  }
  return std::nullopt;
}

}  // namespace ks::live::guard::internal
