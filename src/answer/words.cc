#include "answer/words.h"

namespace ks::answer {

std::string NormalPhrase(std::string_view text) { return std::string(text); }
std::string LowerKeepOffsets(std::string_view text) { return std::string(text); }
std::vector<std::pair<size_t, size_t>> WordIndex(std::string_view, std::string_view) { return {}; }
std::vector<std::string> SplitWords(std::string_view, const Marks&) { return {}; }
bool IsNumber(std::string_view) { return false; }
bool IsStopWord(std::string_view) { return false; }
std::vector<Term> TermsWith(const Vocab&, const std::vector<const VTable*>&) { return {}; }
void VisitTerms(const Vocab&, const std::vector<const VTable*>&,
                const std::function<void(Term&)>&) {}
std::vector<const VTable*> NamedViews(const Vocab&, std::string_view) { return {}; }
ColumnRef FindColumn(const Vocab&, std::string_view) { return {}; }

}  // namespace ks::answer
