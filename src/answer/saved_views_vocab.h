// File: answer/saved_views_vocab.h
//
// Saved views as tables of a source's vocabulary, and the rules and small SQL builders that the
// making and checking of views use. A published view with columns becomes a table of kind
// "saved_view" whose SQL the query writer puts in parentheses, so it needs no object in the
// database; its columns take the dictionary's entries, and personal ones carry no samples.
//
// ProbeSql and DistinctSql only write queries; the caller runs them through the application's
// query path (the files gate or the live guard), never around it.
//
// Pure functions: safe from any thread.
//
// Example:
//   AddSavedViews(vocab, store::SavedViews(st, id, true), dictionary, personal);
//   ViewSqlCheck cleaned = CleanViewSql(draft_sql);
//   if (!cleaned.problem.empty()) return Refuse(cleaned.problem);
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"
#include "store/saved_views.h"

namespace ks::answer {

// Adds every published view that has columns, in order. A view column is personal when the
// dictionary marks it so, when its name looks personal, or when `personal` (the source's
// "table.column" personal marks) has a column of that name in any table. A view whose
// reference a catalogue table already has stays out of the look-up by reference.
void AddSavedViews(Vocab& vocab, const std::vector<store::SavedView>& views,
                   const std::vector<DictEntry>& dictionary, const std::set<std::string>& personal);

// A view table made from its parts (for trying a draft; `view_id` -1 when not stored), without
// dictionary entries. `samples` may be null.
VTable NewViewTable(int64_t view_id, std::string_view label, std::string_view ref,
                    std::string_view sql,
                    const std::map<std::string, std::vector<std::string>>* samples,
                    const std::vector<store::ViewColumn>& columns,
                    const std::vector<std::string>& synonyms);

// The problem with a view's name, or "" when it is acceptable: 3 to 60 letters (any script),
// digits, spaces and & ' ’ ( ) -, beginning with a letter or digit.
std::string CheckViewName(std::string_view name);

// A view's SQL as stored: one SELECT without a trailing semicolon, no ORDER BY at the top, no
// WITH. `problem` says what is wrong, in plain words, when it is not.
struct ViewSqlCheck {
  std::string sql;
  std::string problem;
};
ViewSqlCheck CleanViewSql(std::string_view sql);

// "SELECT <expression> AS value FROM <table>", the table as the query writer names it (a view
// as its SQL in parentheses). Throws NotFound "there is no table \"ref\" in <source>" for an
// unknown reference, and InvalidArgument for an expression over kMaxExpertSqlChars.
std::string ProbeSql(const Vocab& vocab, std::string_view table_ref, std::string_view expression);

// "SELECT DISTINCT <column> FROM (<view sql>) v", the column quoted as the dialect needs.
// Throws InvalidArgument for view SQL over kMaxExpertSqlChars.
std::string DistinctSql(const Vocab& vocab, std::string_view view_sql, std::string_view column);

}  // namespace ks::answer
