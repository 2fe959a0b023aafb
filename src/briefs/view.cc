// The view of a brief the browser shows: pages, cover, summary and how it was made.
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <set>

#include "access/visibility.h"
#include "base/text.h"
#include "brand/brand.h"
#include "briefs/service.h"
#include "docs/document.h"
#include "store/briefs.h"
#include "store/random.h"

namespace ks::briefs {
namespace {

constexpr size_t kCoverFigures = 4;
constexpr size_t kSummarySentences = 4;
constexpr size_t kFingerprintDigits = 16;

bool Shown(const ViewFinding& f) { return !f.finding.hidden && !f.gone; }

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string Fingerprint(const std::vector<ViewPage>& pages) {
  std::string digested;
  for (const ViewPage& page : pages) {
    for (const ViewFinding& f : page.findings) {
      if (!Shown(f)) continue;
      digested += std::to_string(f.finding.id);
      digested += f.finding.value;
    }
  }
  return Upper(store::Sha256Hex(digested).substr(0, kFingerprintDigits));
}

CoverFigure FigureOf(const store::BriefCard& card) {
  CoverFigure figure{.label = card.title, .value = card.value_text, .delta = card.delta_text};
  figure.tone = card.delta_sign > 0 ? "up" : card.delta_sign < 0 ? "down" : "neutral";
  if (card.kind == "total" && !card.period_text.empty()) {
    std::string delta(TrimSpace(card.delta_text + " · " + card.period_text));
    if (delta.starts_with("· ")) delta.erase(0, std::string_view("· ").size());
    figure.delta = std::move(delta);
  }
  return figure;
}

// "5 March 2024, 14:07" in the computer's time zone.
std::string RefreshedText(absl::Time t) {
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  const absl::CivilMinute m = absl::ToCivilMinute(t, absl::LocalTimeZone());
  return absl::StrFormat("%d %s %04d, %02d:%02d", m.day(), kMonths[m.month() - 1], m.year(),
                         m.hour(), m.minute());
}

}  // namespace

std::string AutoSummary(const std::vector<ViewPage>& pages) {
  std::vector<std::string> sentences;
  for (const ViewPage& page : pages) {
    for (const ViewFinding& f : page.findings) {
      if (sentences.size() == kSummarySentences) break;
      if (!Shown(f)) continue;
      std::string sentence;
      if (f.finding.origin == "insight") {
        sentence = std::string(TrimSpace(f.finding.title));
      } else {
        for (std::string_view text :
             {std::string_view(f.finding.text), std::string_view(f.tile.headline),
              std::string_view(f.finding.title)}) {
          if (!TrimSpace(text).empty()) {
            sentence = FirstSentence(text);
            break;
          }
        }
      }
      if (sentence.empty()) continue;
      if (sentence.back() != '.') sentence += '.';
      sentences.push_back(std::move(sentence));
    }
  }
  return absl::StrJoin(sentences, " ");
}

std::vector<CoverFigure> Service::Cover(const store::User& user, const Settings& settings,
                                        const std::vector<ViewPage>& pages) {
  std::vector<CoverFigure> cover;
  for (int64_t source_id : settings.source_ids) {
    // A source the person may no longer see gives nothing of its figures.
    if (cover.size() == kCoverFigures || !Visible(user, source_id)) continue;
    std::vector<store::BriefCard> cards;
    try {
      cards = store::Brief(store_, source_id);
    } catch (const IoError&) {
      continue;  // a source whose cards cannot be read adds nothing
    }
    for (const store::BriefCard& card : cards) {
      if (cover.size() == kCoverFigures) break;
      if (card.value_text.empty() || card.value_text == "Nothing fell") continue;
      cover.push_back(FigureOf(card));
    }
  }
  if (!cover.empty()) return cover;
  for (const ViewPage& page : pages) {
    for (const ViewFinding& f : page.findings) {
      if (cover.size() == kCoverFigures) return cover;
      if (!Shown(f) || f.tile.value_text.empty()) continue;
      cover.push_back({.label = f.finding.title,
                       .value = f.tile.value_text,
                       .delta = f.tile.period,
                       .tone = "neutral"});
    }
  }
  return cover;
}

std::vector<std::string> Service::HowMadeLines(const store::User& user, const View& view) {
  const std::string& product = brand::Current().product;
  std::vector<std::string> lines;
  if (!view.sources.empty()) {
    lines.push_back("Figures from " + absl::StrJoin(view.sources, ", ") + ".");
  }
  std::set<std::string> periods;
  std::optional<absl::Time> latest;
  int shown = 0;
  int rewritten = 0;
  for (const ViewPage& page : view.pages) {
    for (const ViewFinding& f : page.findings) {
      if (!Shown(f)) continue;
      ++shown;
      if (f.finding.text_edited) ++rewritten;
      if (!f.tile.period.empty()) periods.insert(f.tile.period);
      if (f.finding.refreshed_at && (!latest || *f.finding.refreshed_at > *latest)) {
        latest = f.finding.refreshed_at;
      }
    }
  }
  if (!periods.empty()) lines.push_back("Periods: " + absl::StrJoin(periods, "; ") + ".");
  if (latest) lines.push_back("Figures worked out " + RefreshedText(*latest) + ".");
  lines.push_back("Each figure is worked out by a read-only query through " + product +
                  "'s safety check, as a User would see the data: personal values are masked.");
  lines.push_back("The words are written from the figures by " + product +
                  "; no AI model wrote them, and no figure was sent to one.");
  if (rewritten > 0) {
    lines.push_back(
        absl::StrFormat("%d of the %d findings' words were rewritten by hand.", rewritten, shown));
  }
  std::string prepared =
      "Prepared by " + (user.display_name.empty() ? user.username : user.display_name);
  if (!view.brief.prepared_for.empty()) prepared += " for " + view.brief.prepared_for;
  lines.push_back(prepared + ", " + docs::DateText(view.generated) + ".");
  return lines;
}

View Service::ViewOf(const Context& /*ctx*/, const store::User& user,
                     const store::ExecBrief& brief) {
  View view{.brief = brief, .settings = SettingsOf(brief.settings), .generated = Now()};
  const std::vector<store::Finding> findings = store::Findings(store_, brief.id);
  int64_t page_count = std::max<int64_t>(1, static_cast<int64_t>(view.settings.pages.size()));
  for (const store::Finding& f : findings) page_count = std::max(page_count, f.page);
  for (int64_t i = 1; i <= page_count; ++i) {
    view.pages.push_back({.page = i, .title = PageTitle(view.settings, i)});
  }
  const bool sees_sql = access::SeesSql(&user);
  for (const store::Finding& stored : findings) {
    ViewFinding f{.finding = stored, .tile = boards::TileValueFromJson(stored.value)};
    if (std::optional<store::Source> source = Visible(user, stored.source_id)) {
      f.source = source->name;
      if (std::find(view.sources.begin(), view.sources.end(), f.source) == view.sources.end()) {
        view.sources.push_back(f.source);
      }
    } else {
      f.gone = true;
    }
    if (!sees_sql) f.finding.sql.clear();
    f.stale = stored.text_edited && !stored.edited_from.empty() && !stored.auto_text.empty() &&
              stored.edited_from != stored.auto_text;
    view.pages[static_cast<size_t>(std::max<int64_t>(stored.page, 1) - 1)].findings.push_back(
        std::move(f));
  }
  view.fingerprint = Fingerprint(view.pages);
  view.cover = Cover(user, view.settings, view.pages);
  view.auto_summary = AutoSummary(view.pages);
  view.summary = brief.summary_edited ? brief.summary : view.auto_summary;
  view.how_made = HowMadeLines(user, view);
  return view;
}

nlohmann::ordered_json ToJson(const ViewFinding& f) {
  nlohmann::ordered_json out = store::ToJson(f.finding);
  out["source"] = f.source;
  out["tile"] = boards::ToJson(f.tile);
  out["stale"] = f.stale;
  if (f.gone) out["gone"] = true;
  return out;
}

nlohmann::ordered_json ToJson(const View& view) {
  nlohmann::ordered_json pages = nlohmann::ordered_json::array();
  for (const ViewPage& page : view.pages) {
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const ViewFinding& f : page.findings) findings.push_back(ToJson(f));
    pages.push_back(
        {{"page", page.page}, {"title", page.title}, {"findings", std::move(findings)}});
  }
  nlohmann::ordered_json cover = nlohmann::ordered_json::array();
  for (const CoverFigure& figure : view.cover) {
    cover.push_back({{"Label", figure.label},
                     {"Value", figure.value},
                     {"Delta", figure.delta},
                     {"Tone", figure.tone}});
  }
  return {{"brief", store::ToJson(view.brief)},
          {"settings", ToJson(view.settings)},
          {"pages", std::move(pages)},
          {"cover", std::move(cover)},
          {"summary", view.summary},
          {"auto_summary", view.auto_summary},
          {"sources", view.sources},
          {"how_made", view.how_made},
          {"fingerprint", view.fingerprint},
          {"generated", store::JsonTime(view.generated)}};
}

}  // namespace ks::briefs
