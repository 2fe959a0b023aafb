// File: brief/card_kinds.h
//
// The twenty kinds of home card ("Who's winning?", "Show a trend", ...): each kind's title and
// subtitle templates, base score and icon. A constant table, built once and only read.
//
// Example:
//   if (const CardKind* kind = FindCardKind("trend")) FillCard(kind->subtitle, params);
#pragma once

#include <string_view>
#include <vector>

namespace ks::brief {

// One of the twenty card kinds. The kind, icon and templates are stored and sent to the browser
// as they stand; the subtitle template doubles as the card's question.
struct CardKind {
  std::string_view kind;
  std::string_view title;
  std::string_view subtitle;
  int base_score;
  std::string_view icon;
};

const std::vector<CardKind>& CardKinds();
// The kind's row; null for an unknown kind.
const CardKind* FindCardKind(std::string_view kind);

}  // namespace ks::brief
