#include "answer/assembly/apply_rules.h"

#include "answer/ascii.h"
#include "answer/period_phrases.h"

namespace ks::answer {

std::vector<int64_t> ApplyRules(const Vocab& vocab, Choices& choices, const Calendar& calendar) {
  std::vector<int64_t> applied;
  const VTable* table = vocab.Table(choices.table);
  if (table == nullptr) return applied;
  for (const Rule& rule : vocab.rules) {
    const RuleMachine& machine = rule.machine;
    if (!machine.table.empty() && vocab.Table(machine.table) != table) continue;
    if (machine.kind == "default_filter") {
      if (!machine.filter || table->Column(machine.filter->column) == nullptr) continue;
      bool already = false;
      for (const Filter& filter : choices.filters) {
        if (EqualFold(filter.column, machine.filter->column)) already = true;
      }
      if (already) continue;
      Filter filter = *machine.filter;
      filter.from = "rule";
      filter.rule_id = rule.id;
      choices.filters.push_back(std::move(filter));
      applied.push_back(rule.id);
    } else if (machine.kind == "default_period") {
      if (choices.period || table->DateColumns().empty() || choices.output == "list") continue;
      std::optional<Period> period = Resolve(calendar, machine.phrase);
      if (!period || period->kind == "all") continue;
      period->from = "rule";
      choices.period = std::move(period);
      applied.push_back(rule.id);
    }
  }
  return applied;
}

}  // namespace ks::answer
