// Suggested meanings: the configured model writes a chat name, a meaning and synonyms for the
// columns of a source that have no meaning yet, saved as drafts marked suggested. Personal
// columns are never sent; sample values go only to a model on this machine's loopback.
#include <absl/strings/ascii.h>
#include <absl/strings/str_join.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "answer/value_policy.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "app/source_cache.h"
#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "live/answerkit/masking.h"
#include "llm/catalogue.h"
#include "llm/model.h"
#include "packs/packs.h"
#include "store/dictionary_pages.h"
#include "store/store.h"

namespace ks::api {
namespace {

// The cap is per table and counts only columns that are sent, not skipped ones. Columns past the
// 40th still have no meaning afterwards, so a later request finds them again.
constexpr int kMaxLines = 40;
constexpr int kSamples = 5;

// The first `n` characters of `text`, with "…" when it was longer.
std::string CutChars(std::string_view text, int32_t n) {
  // Length is counted in code points, and moveIndex32 turns that count into a UTF-16 index, so a
  // surrogate pair is not split. With n = 3, "abcd" becomes "abc…", which is one character longer
  // than n.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  if (u.countChar32() <= n) return std::string(text);
  std::string out;
  icu::UnicodeString(u, 0, u.moveIndex32(0, n)).toUTF8String(out);
  return out + "…";
}

std::string Trim(std::string_view text) {
  return std::string(absl::StripAsciiWhitespace(absl::string_view(text.data(), text.size())));
}

// A draft hides the published fields completely: a draft with an empty meaning gives "" even when
// the published one has text. Both keys must exist in `column`, since a const lookup does not add
// a missing one; null is fine.
std::string MeaningOf(const nlohmann::ordered_json& column) {
  const nlohmann::ordered_json& fields =
      column["draft"].is_object() ? column["draft"] : column["published"];
  return fields.is_object() ? Trim(fields.value("meaning", "")) : "";
}

}  // namespace

// Asks the value policy itself instead of repeating its rule: a made-up column with the one sample
// "x" is put through it, and an empty result means this model gets no sample values.
bool SamplesAllowed(std::string_view provider, std::string_view base_url) {
  const answer::ModelPlace place{std::string(provider), std::string(base_url)};
  answer::VColumn probe;
  probe.samples = {"x"};
  return !answer::ValuesFor(&place, "")(probe).empty();
}

// Takes the text from the first '[' to the last ']', so prose or a code fence around the list does
// no harm: in "Sure: [{}] ok" open is 6, close is 9 and the 4 characters "[{}]" are parsed. A
// stray bracket in the prose widens the slice and ends in InvalidArgument. Entries that are not
// objects are skipped, and a missing or non-string field reads as empty.
std::vector<Suggestion> ReadSuggestions(std::string_view reply) {
  const size_t open = reply.find('[');
  const size_t close = reply.rfind(']');
  if (open == std::string_view::npos || close == std::string_view::npos || open >= close) {
    throw ks::InvalidArgument("the model did not answer with a list");
  }
  nlohmann::json list;
  try {
    list = nlohmann::json::parse(reply.substr(open, close - open + 1));
  } catch (const nlohmann::json::exception& e) {
    std::throw_with_nested(
        ks::InvalidArgument(StrCat("the model's answer could not be read: ", e.what())));
  }
  if (!list.is_array()) throw ks::InvalidArgument("the model did not answer with a list");
  std::vector<Suggestion> out;
  for (const nlohmann::json& item : list) {
    if (!item.is_object()) continue;
    Suggestion s;
    auto text = [&](const char* key) {
      const auto it = item.find(key);
      return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    s.column = text("column");
    // Trimming comes before cutting so that leading blanks do not use up the 60 characters.
    s.chat_name = CutChars(Trim(text("chat_name")), 60);
    s.meaning = CutChars(Trim(text("meaning")), 300);
    if (const auto it = item.find("synonyms"); it != item.end() && it->is_array()) {
      for (const nlohmann::json& word : *it) {
        // Only strings count towards the three, so a number or null in the list does not take a
        // place.
        if (s.synonyms.size() == 3) break;
        if (word.is_string()) s.synonyms.push_back(word.get<std::string>());
      }
    }
    out.push_back(std::move(s));
  }
  // The result is ordered by column name, not as the model answered; two entries for the same
  // column keep their order in the reply.
  std::stable_sort(out.begin(), out.end(),
                   [](const Suggestion& a, const Suggestion& b) { return a.column < b.column; });
  return out;
}

// Puts one question for one table and returns the parsed answer. A failure of the model call or of
// ReadSuggestions passes through to the caller, which turns it into the reply's error.
std::vector<Suggestion> AskForMeanings(const Context& ctx, const llm::Provider& model,
                                       std::string_view source, std::string_view table,
                                       const std::vector<std::string>& lines) {
  // The business described is the one of the active region, not a fixed country.
  const packs::Region* region = packs::Active();
  const std::string user = StrCat(
      "These columns are from \"", table, "\" in the data source \"", source,
      "\" of a business in ", region->title, " (amounts in ", region->currency,
      " unless a column says otherwise; the financial year starts in month ",
      region->fy_start_month, ").\n",
      "For each column write: chat_name (a short name a sales person would use, 1-3 words), "
      "meaning (one plain sentence saying what it holds), synonyms (0-3 other words people use "
      "for it).\n",
      "Answer with a JSON array only, one object per column: ",
      R"([{"column": "...", "chat_name": "...", "meaning": "...", "synonyms": ["..."]}])",
      "\n\nColumns:\n", absl::StrJoin(lines, "\n"));
  // The 180 seconds cover one table's call; DictSuggest calls this once per table, so a whole
  // request may take longer.
  const Context call =
      llm::WithPurpose(ctx, "suggest dictionary meanings").WithTimeout(absl::Seconds(180));
  // A reply cut off by max_tokens leaves its list unclosed, so ReadSuggestions refuses it as a
  // whole rather than returning the first columns.
  const llm::Response reply = model.Complete(
      call, {.messages = {{"system",
                           "You describe database columns for business people. You answer with "
                           "JSON only."},
                          {"user", user}},
             .max_tokens = 4000});
  return ReadSuggestions(reply.text);
}

void Server::DictSuggest(Call& call) {
  const int64_t id = PathId(call, "id");
  const store::Source source = VisibleSource(call, id);
  Hourly(call, "dictionary.suggest");
  const std::string wanted = TextField(Decode(call, {"table"}), "table");
  store::Store& store = *app().store;
  const nlohmann::ordered_json tables = DictTablesJson(id);
  app::App& application = AppObject();
  const std::unique_ptr<llm::Provider> model = application.Model(call.context);
  const llm::ProviderInfo* info = llm::Info(model->Name());
  const bool cloud = info != nullptr && info->cloud;
  std::string base_url = store.Setting("model.base_url", "");
  // The base URL must be settled before SamplesAllowed, which judges the model by where it runs as
  // well as by its name.
  if (base_url.empty() && model->Name() == "ollama") base_url = application.settings().ollama_url;
  const bool samples = SamplesAllowed(model->Name(), base_url);
  const app::OpenedSource opened = application.sources().Open(call.context, id);

  int64_t suggested = 0;
  int64_t skipped_personal = 0;
  for (const nlohmann::ordered_json& table : tables) {
    const std::string ref = table["ref"];
    if (!wanted.empty() && ref != wanted) continue;
    std::vector<std::string> lines;
    // Maps each column name sent to its JSON. The pointers lead into `tables`, which must stay
    // alive and unchanged until the suggestions are saved.
    std::map<std::string, const nlohmann::ordered_json*> sent;
    for (const nlohmann::ordered_json& column : table["columns"]) {
      if (lines.size() == kMaxLines) break;
      if (!MeaningOf(column).empty()) continue;
      const std::string name = column["name"];
      // One sign is enough: the column's own flag, the flag in its draft, or a name that looks
      // personal. The test stands before the line is built and before sampling, so neither the
      // name nor a value of such a column reaches the prompt.
      const bool personal =
          column["personal"].get<bool>() ||
          (column["draft"].is_object() && column["draft"].value("personal", false)) ||
          live::answerkit::LooksPersonal(name);
      if (personal) {
        ++skipped_personal;
        continue;
      }
      std::string line = StrCat("- ", name, " (",
                                absl::AsciiStrToLower(column["db_type"].get<std::string>()), ")");
      if (samples) {
        try {
          std::vector<std::string> values =
              opened.source->Sample(call.context, ref, name, kSamples);
          // Long values are shortened so that one column cannot fill the prompt. A finished line
          // reads like "- amount (decimal): e.g. 12, 40".
          for (std::string& value : values) value = CutChars(Trim(value), 40);
          if (!values.empty()) line += ": e.g. " + absl::StrJoin(values, ", ");
        } catch (const std::exception&) {
          // Best effort: the column is described without examples.
        }
      }
      lines.push_back(std::move(line));
      sent.emplace(name, &column);
    }
    if (lines.empty()) continue;
    std::vector<Suggestion> found;
    try {
      found = AskForMeanings(call.context, *model, source.name, table["label"].get<std::string>(),
                             lines);
    } catch (const std::exception& e) {
      // The person is told the model failed ("KS3-4001"); its text, which can name internal
      // addresses, goes to the log only.
      log().Warn("the AI model failed to suggest meanings",
                 {slog::String("source", source.name), slog::Err("error", e)});
      // This ends the whole request, not just this table; drafts already saved for earlier tables
      // are not undone here.
      throw ks::Fail("KS3-4001").WithCause(std::current_exception());
    }
    for (const Suggestion& s : found) {
      const auto it = sent.find(s.column);
      // Names are matched exactly, so a column the model invented or respelled is dropped, as is
      // an entry without a meaning.
      if (it == sent.end() || Trim(s.meaning).empty()) continue;
      const nlohmann::ordered_json& column = *it->second;
      // The starting fields are the defaults, replaced whole by the published ones, and those
      // replaced whole by the draft. Starting from the draft keeps its other edits when the
      // suggestion is saved over it.
      nlohmann::json fields = {{"shown_in_chat", true}, {"chat_name", column["default_chat_name"]}};
      if (column["published"].is_object()) fields = column["published"];
      if (column["draft"].is_object()) fields = column["draft"];
      // A chat name already published is in use, so the model's name does not replace it; the
      // meaning and synonyms are still taken.
      const bool published_name =
          column["published"].is_object() && !column["published"].value("chat_name", "").empty();
      if (!Trim(s.chat_name).empty() && !published_name) fields["chat_name"] = s.chat_name;
      fields["meaning"] = s.meaning;
      fields["suggested"] = true;
      // New synonyms go after the existing ones, and repeats are not removed here.
      nlohmann::json synonyms = fields.value("synonyms", nlohmann::json::array());
      for (const std::string& word : s.synonyms) synonyms.push_back(word);
      fields["synonyms"] = synonyms;
      try {
        store::SaveDictDraft(store, id, ref, s.column, call.user ? call.user->id : 0, fields);
        ++suggested;
      } catch (const InvalidArgument&) {
        // A suggestion the dictionary refuses (an unknown role or format) is left out.
      }
    }
  }
  nlohmann::ordered_json answer = {{"suggested", suggested},
                                   {"skipped_personal", skipped_personal},
                                   {"model", model->Model()},
                                   {"cloud", cloud}};
  Audit(call, "dictionary.suggest", source.name, answer);
  WriteJson(call, 200, answer);
}

}  // namespace ks::api
