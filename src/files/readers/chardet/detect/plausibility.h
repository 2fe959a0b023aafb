// File: detect/plausibility.h
//
// How plausible a reading of the bytes is as text of some language: the
// statistical stage ranks encodings on byte pairs, and a page of another
// script can rank first while reading the bytes as words no language
// writes ("Ïðàéñ" for a Russian price list read as Windows-1252). Here the
// sample is decoded under a candidate and its words are judged by their
// letters: the share of letter pairs (a pair holding a letter outside ASCII,
// word edges included) that the text of one language shows, the best
// language counting. A word that mixes scripts, or turns from a lower-case
// to a capital letter, counts every pair as unknown, and each side of a
// symbol, box-drawing character or control that touches a letter counts as
// an unknown pair. Ideographs, kana and Hangul count as
// known beside each other when the language's text holds both.
//
// Pure and thread-safe; the tables load once, on first use.

#pragma once

#include <string_view>
#include <vector>

#include "files/readers/chardet/detect/model.h"

namespace ks::chardet {

struct Plausibility {
  int pairs = 0;          // letter pairs judged
  double share = 0;       // share known to the best language, 0-1
  std::string_view lang;  // that language; empty when no pair was judged
};

// Judges UTF-8 text (its first 512 letter pairs).
Plausibility JudgeLetters(std::string_view utf8);

// Judges the start of the sample as the encoding reads it; nothing judged
// when the encoding has no decoder or the start does not decode.
Plausibility JudgeReading(std::string_view sample, std::string_view encoding);

// When the leader is a single-byte page whose reading is implausible and
// another of the first candidates reads the sample as clearly more
// plausible text, that one comes first (with the leader's confidence);
// otherwise the list is returned unchanged. Samples with too few letter
// pairs to judge are left as ranked.
std::vector<Result> PreferPlausibleReading(std::string_view sample, const std::vector<Result>& r);

}  // namespace ks::chardet
