// Groups the lexer's tokens into statements. A ";" ends a statement only at
// nesting level zero and outside BEGIN ... END blocks, so procedural bodies
// stay whole.
#include <algorithm>
#include <string>
#include <vector>

#include "files/ask/lexer.h"
#include "files/ask/pycompat.h"

namespace ks::files::ask {
namespace {

// State for the one statement being collected. ChangeLevel only reports the step in nesting;
// SqlparseParse adds it to level_, stores the token and replaces the whole object when a new
// statement starts.
class Splitter {
 public:
  // Change of the nesting level for one token; updates the block state.
  int ChangeLevel(TokKind kind, std::string_view text) {
    if (kind == TokKind::kPunctuation) {
      if (text == ";") {
        pending_loop_.clear();
        // BEGIN followed directly by ";" starts a transaction, not a block, so its level is taken
        // back: "BEGIN;" goes 0, 1, 0 and ends there.
        if (begin_seen_) {
          begin_seen_ = false;
          if (!stack_.empty() && stack_.back() == "BEGIN") {
            stack_.pop_back();
            return -1;
          }
        }
        return 0;
      }
      if (text == "(") return 1;
      if (text == ")") return -1;
      return 0;
    }
    if (!IsKeywordKind(kind)) return 0;
    const std::string upper = PyUpper(text);
    if (kind == TokKind::kKeywordDdl && upper.starts_with("CREATE")) {
      create_seen_ = true;
      return 0;
    }
    // The declarations of a routine contain ";" before its BEGIN, so DECLARE already opens the
    // level that keeps them together.
    if (upper == "DECLARE" && create_seen_ && stack_.empty()) {
      stack_.push_back("DECLARE");
      return 1;
    }
    if (upper == "BEGIN") {
      begin_seen_ = true;
      if (!stack_.empty() && stack_.back() == "DECLARE") {
        // BEGIN takes over the level DECLARE opened, so one END closes both.
        stack_.back() = "BEGIN";
        return 0;
      }
      stack_.push_back("BEGIN");
      return 1;
    }
    // A transaction word right after BEGIN likewise undoes the block that BEGIN opened.
    if (begin_seen_ && kind == TokKind::kKeyword &&
        (upper == "TRAN" || upper == "WORK" || upper == "DEFERRED" || upper == "EXCLUSIVE" ||
         upper == "IMMEDIATE" || upper == "DISTRIBUTED" || upper == "TRANSACTION")) {
      begin_seen_ = false;
      if (!stack_.empty() && stack_.back() == "BEGIN") {
        stack_.pop_back();
        return -1;
      }
      return 0;
    }
    if (InBeginBlock()) {
      if (upper == "FOR" || upper == "WHILE") {
        // FOR or WHILE opens nothing until LOOP or DO follows; a ";" first, as after "FOR UPDATE",
        // drops it.
        pending_loop_ = upper;
        return 0;
      }
      if ((upper == "LOOP" || upper == "DO") && !pending_loop_.empty()) {
        stack_.push_back(pending_loop_);
        pending_loop_.clear();
        return 1;
      }
      if (upper == "LOOP" || upper == "IF" || upper == "CASE") {
        stack_.push_back(upper);
        return 1;
      }
    }
    return Closing(upper);
  }

  // The part of ChangeLevel that closes blocks.
  int Closing(std::string_view upper) {
    if (upper == "END") {
      // A plain END closes whatever is innermost and lowers the level even when nothing is open.
      if (!stack_.empty()) stack_.pop_back();
      return -1;
    }
    // Closes only a matching innermost block; on a mismatch both stack and level stay as they are.
    auto closes = [&](std::initializer_list<std::string_view> openers) {
      if (!stack_.empty() &&
          std::find(openers.begin(), openers.end(), stack_.back()) != openers.end()) {
        stack_.pop_back();
        return -1;
      }
      return 0;
    };
    if (upper == "END IF") return closes({"IF"});
    if (upper == "END FOR") return closes({"FOR"});
    if (upper == "END WHILE") return closes({"WHILE"});
    // A FOR or WHILE loop is stacked under its own word, so END LOOP has to accept those too.
    if (upper == "END LOOP") return closes({"LOOP", "FOR", "WHILE"});
    if (upper == "END CASE") return closes({"CASE"});
    return 0;
  }

  bool InBeginBlock() const {
    return std::find(stack_.begin(), stack_.end(), "BEGIN") != stack_.end();
  }

  // Open blocks, innermost last; parentheses count in level_ only.
  std::vector<std::string> stack_;
  std::string pending_loop_;
  bool create_seen_ = false;
  // True while only white space or comments have followed a BEGIN.
  bool begin_seen_ = false;
  // The statement is complete but may still take trailing blanks and single-line comments.
  bool ending_ = false;
  int level_ = 0;
  SqlStatement statement_;
};

// Case-sensitive, whole first word: "GO 5" matches, "GOTO" does not.
bool FirstWordIsGo(std::string_view text) {
  size_t end = 0;
  while (end < text.size()) {
    auto [c, len] = DecodeRune(text.substr(end));
    if (IsSpace(c)) break;
    end += len;
  }
  return text.substr(0, end) == "GO";
}

bool AllWhitespace(const SqlStatement& st) {
  return std::all_of(st.tokens.begin(), st.tokens.end(),
                     [](const SqlTok& t) { return t.IsWhitespace(); });
}

}  // namespace

std::vector<SqlStatement> SqlparseParse(std::string_view text) {
  std::vector<SqlStatement> statements;
  Splitter sp;
  for (const SqlTok& tok : SqlTokenize(text)) {
    if (sp.ending_ && tok.t != TokKind::kWhitespace && tok.t != TokKind::kCommentSingle) {
      statements.push_back(std::move(sp.statement_));
      // A fresh state keeps an unbalanced level or open block from affecting the next statement.
      sp = Splitter();
    }
    // Must run before begin_seen_ is cleared below, since it asks whether a BEGIN came just before
    // this token.
    sp.level_ += sp.ChangeLevel(tok.t, tok.v);
    sp.statement_.tokens.push_back(tok);
    if (tok.t == TokKind::kPunctuation && tok.v == ";") {
      sp.begin_seen_ = false;
      // The level can be negative: in "SELECT CASE WHEN a THEN b END;" CASE counts nothing outside
      // a block but END gives -1. The block test still holds the statement open when a stray ")"
      // lowers the level inside BEGIN.
      if (sp.level_ <= 0 && !sp.InBeginBlock()) sp.ending_ = true;
      continue;
    }
    if (tok.t == TokKind::kKeyword && FirstWordIsGo(tok.v)) {
      sp.ending_ = true;
    } else if (tok.t != TokKind::kWhitespace && tok.t != TokKind::kWhitespaceNewline &&
               tok.t != TokKind::kCommentSingle && tok.t != TokKind::kCommentMultiline &&
               !(tok.t == TokKind::kKeyword && PyUpper(tok.v) == "BEGIN")) {
      sp.begin_seen_ = false;
    }
  }
  // The last statement needs no ";"; empty text leaves no tokens and adds nothing.
  if (!AllWhitespace(sp.statement_)) statements.push_back(std::move(sp.statement_));
  return statements;
}

std::vector<SqlStatement> NonEmptyStatements(std::string_view text) {
  std::vector<SqlStatement> out;
  for (SqlStatement& st : SqlparseParse(text)) {
    if (!TrimSpace(st.String()).empty()) out.push_back(std::move(st));
  }
  return out;
}

}  // namespace ks::files::ask
