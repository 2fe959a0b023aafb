// Feeds arbitrary bytes through the live guard for each engine and checks what holds for any
// input: tokens are in-order slices of the text, an accepted query is one SELECT or WITH over
// exposed tables that passes again, and nothing crashes or throws.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "live/guard/guard.h"
#include "live/guard/internal/lexer.h"
#include "live/guard/tokens.h"

namespace {

using ks::live::guard::Check;
using ks::live::guard::Checked;
using ks::live::guard::CheckResult;
using ks::live::guard::Policy;
using ks::live::guard::Refusal;

constexpr const char* kEngines[] = {"postgres", "mysql", "mssql", "oracle", "other"};

void Require(bool ok) {
  if (!ok) std::abort();
}

Policy FuzzPolicy(const char* engine) {
  return Policy{engine,
                "shop",
                {{"public", "orders"}, {"dbo", "t"}, {"SHOP", "ORDERS"}},
                {"public", "dbo", "SHOP"},
                {"refresh"}};
}

void CheckLexer(std::string_view sql, ks::live::guard::internal::Engine engine) {
  const auto lexed = ks::live::guard::internal::Lex(sql, engine);
  if (!lexed.ok()) {
    Require(lexed.tokens.empty());
    return;
  }
  int64_t next = 0;
  for (const auto& tok : lexed.tokens) {
    Require(!tok.text.empty() && tok.pos >= next && tok.depth >= 0);
    Require(sql.substr(static_cast<size_t>(tok.pos), tok.text.size()) == tok.text);
    next = tok.pos + static_cast<int64_t>(tok.text.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  for (const char* engine : kEngines) {
    CheckLexer(sql, ks::live::guard::internal::EngineFromName(engine));
    const Policy policy = FuzzPolicy(engine);
    const CheckResult result = Check(sql, policy);
    const auto tokens = ks::live::guard::Tokens(sql, engine);
    if (const auto* refusal = std::get_if<Refusal>(&result)) {
      Require(!refusal->detail.empty());
      Require((refusal->rule == ks::live::guard::Rule::kUnreadable) ==
              std::holds_alternative<ks::live::guard::LexError>(tokens));
      continue;
    }
    const Checked& checked = std::get<Checked>(result);
    Require(!checked.sql.empty());
    for (const auto& object : checked.objects) {
      bool exposed = false;
      for (const auto& candidate : policy.exposed) exposed = exposed || candidate == object;
      Require(exposed);
    }
    // Passes again with the same tables read. (The text itself may shrink: on MySQL a run of
    // dashes cut at the end of the query becomes a comment.)
    const CheckResult again = Check(checked.sql, policy);
    const auto* again_checked = std::get_if<Checked>(&again);
    Require(again_checked != nullptr && again_checked->objects == checked.objects);
  }
  return 0;
}
