// File: packs/industry.h
//
// An industry pack: the roles columns play in one line of business, the standard measures it
// defines over those roles, the role sets that make a table a clear fit and the topics its data
// cannot answer. Records are loaded once at start and never change; every function here only
// reads them and its arguments (Name also reads the active region), so any thread may call them.
//
// Example:
//   Match m = MatchTable(bfsi, "loans", {{"LOAN_NO", "text"}, {"Outstanding Amount", "number"}});
//   // m.roles: loan_id -> "LOAN_NO", outstanding -> "Outstanding Amount"
//   auto sql = Fill(m, measure, QuoteIdent);   // nullopt when a needed role is unmatched
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "packs/region.h"

namespace ks::packs {

struct Role {
  std::string id;
  std::string label;
  std::string kind;  // "key" makes one row per value expected; other kinds only describe
  std::vector<std::string> names;  // accepted plain column names, preferred first
  std::vector<std::string> types;  // accepted catalogue column kinds
  bool personal = false;
  std::string meaning;
};

struct PackMeasure {
  std::string id;
  std::map<std::string, std::string> names;  // region id, or "default", to name
  std::vector<std::string> synonyms;
  std::vector<std::string> needs;  // role ids
  std::string expr;                // formula with {role} places
  std::string format;              // "money", "number" or "percent"
  std::string good;                // "higher", "lower" or empty
  std::string at;                  // "date" or "period"
  bool once = false;               // right only when each key occurs on one row
  std::string definition;
};

struct Cannot {
  std::vector<std::string> words;
  std::string why;
};

struct Industry : PackHead {
  std::string summary;
  std::vector<std::string> clear_match;
  std::vector<std::vector<std::string>> clear_matches;
  int suggest_match = 0;
  std::string never_claims;
  std::vector<Cannot> cannot;
  std::vector<Role> roles;
  std::vector<PackMeasure> measures;
};

// One column of a catalogue table: its name as the source writes it and its kind.
struct Column {
  std::string name;
  std::string kind;
};

struct Match {
  std::string table;
  std::map<std::string, std::string> roles;  // role id to the column's name as the source writes it
};

// Throws ks::Internal naming the first rule `industry` breaks; `folder` is its folder's name.
void CheckIndustry(const Industry& industry, std::string_view folder);

// The comparison form of names and phrases: lower-cased, every run of characters other than
// a-z and 0-9 made one "_", "_" trimmed from both ends ("Days Past-Due" -> "days_past_due").
std::string PlainName(std::string_view s);

// Matches the table's columns to the pack's roles: earlier roles choose first, a column serves
// one role, and within a role the first acceptable name wins.
Match MatchTable(const Industry& industry, std::string_view table,
                 const std::vector<Column>& columns);

// Whether the match covers every role of one of the pack's clear-match sets.
bool Clear(const Match& match, const Industry& industry);

// The first matched key role and its column, or null and an empty name.
struct KeyColumn {
  const Role* role = nullptr;
  std::string column;
};
KeyColumn Key(const Match& match, const Industry& industry);

// The measure's formula with each role place replaced by quote(column); nullopt when a needed
// role is unmatched.
std::optional<std::string> Fill(const Match& match, const PackMeasure& measure,
                                const std::function<std::string(std::string_view)>& quote);

// The measure's name in `region`, else its default name.
std::string NameIn(const PackMeasure& measure, const Region& region);
// The measure's name in the active region.
std::string Name(const PackMeasure& measure);

// The first topic whose words the question names as whole words, or null.
const Cannot* CannotFor(const Industry& industry, std::string_view question);

// Whether `name` is one of the topic's words, compared as plain names.
bool Names(const Cannot& topic, std::string_view name);

// The switched-off pack ids held in the setting text "a, b,,c".
std::set<std::string> Disabled(std::string_view setting);

}  // namespace ks::packs
