// File: detect/postprocess.h
//
// A fixed chain of rules over the ranked candidates of the statistical
// stage. Each rule looks at the first entry and may bring one other entry to
// the front (with the first entry's confidence); one rule sends a niche
// Latin page that the sample gives no evidence for to the back. Rules never
// add or drop entries. Pure and thread-safe.

#pragma once

#include <string_view>
#include <vector>

#include "files/readers/chardet/detect/model.h"

namespace ks::chardet {

// Applies, in order: superset on a dead heat, prevalent encoding on a dead
// heat, rare-language arbitration, confusion groups, niche Latin demotion,
// KOI8-T promotion, Mac pages on CR line endings, printable page over C1
// controls, DOS pages only on box drawing, Japanese on kana runs, the
// Chinese or Japanese reading whose ideographs form words, the reading whose
// letters are plausible text (plausibility.h), decodable candidate on a
// dangling tail. `truncated`: the sample was cut from a longer input.
std::vector<Result> PostprocessResults(std::string_view sample, std::vector<Result> results,
                                       bool truncated);

std::vector<Result> PromoteSupersetOnDeadHeat(std::string_view sample,
                                              const std::vector<Result>& r);
std::vector<Result> PreferPrevalentOnDeadHeat(std::string_view sample,
                                              const std::vector<Result>& r);
std::vector<Result> ArbitrateRareLanguage(const std::vector<Result>& r);
std::vector<Result> DemoteNicheLatin(std::string_view sample, const std::vector<Result>& r);
std::vector<Result> PromoteKoi8t(std::string_view sample, const std::vector<Result>& r);
std::vector<Result> PromoteMacOnCrLineEndings(std::string_view sample,
                                              const std::vector<Result>& r);
// A page that reads a byte of the sample as a C1 control (U+0080-U+009F,
// never seen in text) gives way to the best single-byte page ranked at least
// half as high that reads every byte as a character: an em dash 0x97 is
// Windows-1252, not ISO-8859-1's control.
std::vector<Result> PreferPrintableOverC1(std::string_view sample, const std::vector<Result>& r);
// A DOS page keeps the first place only when the sample shows runs of its
// box-drawing characters; otherwise the best other page ranked at least half
// as high (not DOS, not EBCDIC) comes first.
std::vector<Result> RequireBoxDrawingForDos(std::string_view sample, const std::vector<Result>& r);
// A Japanese encoding under which kana in runs make up a fair share of the
// high bytes comes first.
std::vector<Result> PromoteJapaneseOnKana(std::string_view sample, const std::vector<Result>& r);
// Between GB18030 and EUC-JP, which share their byte ranges, the one under
// which the Han characters of the sample form clearly more dictionary words
// comes first when the leader's form few: Japanese names and terms in kanji
// alone decode in GB18030 too, as unrelated characters.
std::vector<Result> PreferHanReadingInWords(std::string_view sample, const std::vector<Result>& r);
std::vector<Result> PreferDecodableOnTie(std::string_view sample, const std::vector<Result>& r,
                                         bool truncated);

// True when two single-byte pages read every byte of the sample alike.
bool ReadAlike(std::string_view sample, std::string_view a, std::string_view b);

// True when the single-byte page reads a byte of the sample as a C1 control.
bool ReadsC1Controls(std::string_view sample, std::string_view encoding);
// True when the sample holds a line drawn in box-drawing or block
// characters of the single-byte page: kMinBoxRun equal bytes in a row. (Text
// in another page often reads as box drawing in a DOS page, but seldom
// repeats one byte.)
bool HasBoxDrawingRun(std::string_view sample, std::string_view encoding);

// True when a byte pair of the sample with a high byte is known to a model
// of the encoding (of `lang` only, when it is not empty).
bool HasHighByteEvidence(std::string_view sample, std::string_view encoding, std::string_view lang);

// True when, under the encoding, the sample is plain ASCII followed by an
// unfinished character.
bool DanglingTailWithAsciiPrefix(std::string_view sample, std::string_view encoding);

// True when the sample decodes completely under the registry name and under
// its reported name.
bool DecodesUnderPublicNames(std::string_view sample, std::string_view encoding);

}  // namespace ks::chardet
