// File: answer/engine/sql_reply.h
//
// The SQL inside a language model's reply, and the reply by which a model declares that the
// tables cannot answer a question.
//
// Pure functions; thread-safe.
//
// Example:
//   SqlFromReply("Here it is:\n```sql\nSELECT 1\n```")  // "SELECT 1"
//   SqlFromReply("SELECT a FROM t; This gives the totals.")  // "SELECT a FROM t;"
//   IsUnanswerableSql("select 'unanswerable' as \"note\" from dual;")  // true
#pragma once

#include <string>
#include <string_view>

namespace ks::answer {

// The first fenced block (an optional "sql" tag dropped), else the text from the first SELECT
// or WITH ... AS ( that starts a word, else the whole reply; trimmed. Prose after a first
// statement is dropped, unless a later part starts with a statement keyword: then the text is
// kept whole, so that the gate refuses the several statements.
std::string SqlFromReply(std::string_view reply);

// True for SELECT 'unanswerable' [AS] note, note optionally in double quotes, an optional FROM
// DUAL and final semicolon, in any letter case.
bool IsUnanswerableSql(std::string_view sql);

}  // namespace ks::answer
