// File: answer/best_paid.h
//
// "Who is the highest paid employee?", "the lowest-paid analyst in Sales": a person ranked by
// how well they are paid is ranked by the table's one column of pay (PayColumn). The question is
// read again as "the employee with the highest salary", and that reading kept only when it
// ranks the pay to its top or bottom row. Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// The question with "<highest> paid <noun>" said as "<noun> with the <highest> <pay>", and
// `pay_name` set to the pay column; nullopt when it says no such words or the table read
// (`parsed.choices.table`) has no one column of pay.
std::optional<std::string> BestPaidAsPay(const Vocab& vocab, std::string_view question,
                                         const Parsed& parsed, std::string& pay_name);

// True when `parsed`, the reading of that rewording, ranks `pay_name` by its largest or
// smallest value to one row.
bool KeepsBestPaid(std::string_view pay_name, const Parsed& parsed);

}  // namespace ks::answer::internal
