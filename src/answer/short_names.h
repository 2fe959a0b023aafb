// File: answer/short_names.h
//
// Column names written with short forms ("temp_max", "tot_amt", "dept") and with the qualifier
// after the thing measured: people ask for "the maximum temperature", "the total amount" and
// "the department", spelt out and in the order they speak.
//
// Example:
//   SpelledOutNames("temp max");
//   // {"temperature maximum", "maximum temperature", "max temp", "max temperature", "maximum
//   temp"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

// The other names `words` (a column name as lower-case words, see Words) answers to: its short
// forms written out, a two-word name whose second word qualifies the first ("temp max",
// "sales total") in the spoken order, with and without the short forms written out, and a
// two-word name that puts what is measured first ("cost repair") in the spoken order, and a share
// written short said as a percentage as well ("habitat percentage" for "habitat pct"). Empty when
// the name has none; `words` itself is never among them.
std::vector<std::string> SpelledOutNames(std::string_view words);

// The initials people say for a name of several words ("miles per gallon" -> "mpg"): the first
// letter of each word, when the name has at least three words (one of them may be "per") and
// the initials are no everyday word of a question ("the", "and"). Empty otherwise.
std::string NameInitials(std::string_view words);

// What a two-word name holding the largest (`high`) or the smallest of a thing measures, spelt
// out: "temperature" for "temp max" with `high`, for "min temp" without; empty otherwise.
std::string ThingAtExtreme(std::string_view words, bool high);

// The everyday word a short form of a column name stands for ("hours" for "hrs", "quantity" for
// "qty"); `word` itself when it is no short form.
std::string_view SpelledOutWord(std::string_view word);

// A word that runs a name's parts together before a short form that ends no English word
// ("bodywt", "foodexp", "bwt"), split into the part before it and the short form: {"body",
// "wt"}. The part before is one letter, an initial ("b" of body), or at least three. Empty when
// `word` is no such run.
std::vector<std::string_view> SplitShortTail(std::string_view word);

// The parts of a set of names that differ only in their last letter ("satv", "satq"): the
// shared beginning and the letter, the initial of the word each adds ("sat verbal"). Empty
// for a name that shares its beginning with no other of `names`, or is too short to say so.
std::vector<std::string_view> SplitFromSiblings(std::string_view name,
                                                const std::vector<std::string_view>& names);

// A name that runs a short form and a word together ("poptotal", "percwhite", "avgprice"),
// split into its parts in the order they are said: {"total", "pop"}, {"perc", "white"}. The word
// after the short form is four letters or more; after a short form that begins English words as
// well ("pop" of "popcorn"), it is a word this reader knows, or the table (`names`, its names
// lowered) writes its names so: another begins with the same short form and one splits for
// sure. Empty when `word` is no such run.
std::vector<std::string_view> SplitShortHead(std::string_view word,
                                             const std::vector<std::string_view>& names);

}  // namespace ks::answer
