// File: answer/reader_table_subject_name.h
//
// Over a table that is the record of one subject (one team's games, one player's career), a
// question may name that subject, which no cell holds: "how many times did jane doe win",
// "what was the bombers' record". The name is read as the subject a pronoun would stand for,
// and the question is read again with "he" or "his" in its place; the pronoun is taken only
// where no column names the rows' own doers, so over a medal table of nations the name still
// leaves the question unread.
//
// Stateless; safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

struct SubjectName {
  // The question with the name said as a pronoun of the subject.
  std::string question;
  // The name as typed.
  std::string name;
};

// The question with its only unread words, one name of the table's subject, said as a pronoun;
// nullopt when the words left over are not one such name, when a sampled cell or a column's
// name holds a word of it, or when the table does not read as the record of one subject.
std::optional<SubjectName> WithoutTableSubjectName(const Vocab& vocab, std::string_view question,
                                                   const Parsed& parsed);

// The same where the last word left unread is the verb right after a name said after "did" or
// "does" ("how many albums did pearl django release"), or a verb in the past over dated occasions
// ("the last competition that david competed in"): the name is the words before it, and the
// question said with the pronoun ("did he release") must read the verb itself, which the caller
// checks.
std::optional<SubjectName> WithoutTableSubjectNameBeforeVerb(const Vocab& vocab,
                                                             std::string_view question,
                                                             const Parsed& parsed);

}  // namespace ks::answer::internal
