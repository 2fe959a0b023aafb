/*
 * Works out a source's starters afresh from its data. StudioStarters builds the vocabulary first,
 * then today's calendar, then the data spans, which need both. CheckedCandidates turns these three
 * into at most one card per kind, and Starters makes the result from those cards and the audience.
 */
#include "boards/studio_starters.h"

#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "brief/candidates.h"
#include "brief/home_cards.h"

namespace ks::boards {

std::map<std::string, StarterCard> CheckedCandidates(const answer::Vocab& vocab,
                                                     const answer::Calendar& calendar,
                                                     const brief::DataSpans& spans) {
  std::map<std::string, StarterCard> kept;
  for (const brief::Candidate& candidate : brief::RankedCandidates(vocab, calendar, spans)) {
    const brief::HomeCard& card = candidate.card;
    // Candidates are taken in ranked order and a kind is entered only after its choices pass, so
    // the first passing one wins and a failed one leaves the kind open for the next.
    if (kept.contains(card.kind)) continue;
    std::optional<answer::Choices> checked = brief::PreparedChoices(vocab, calendar, card.choices);
    if (!checked) continue;
    // Worded from the checked choices rather than the card's own, and before they are moved into
    // the card below.
    std::string question = brief::QuestionOf(*checked, vocab, card);
    kept.emplace(card.kind, StarterCard{.kind = card.kind,
                                        .title = card.title,
                                        .subtitle = card.subtitle,
                                        .question = std::move(question),
                                        .choices = std::move(*checked)});
  }
  return kept;
}

std::vector<Starter> StudioStarters(answer::Engine& engine, const Context& ctx, int64_t source_id,
                                    std::string_view audience) {
  const answer::VocabSource::Assembled assembled = engine.vocab().VocabFor(ctx, source_id);
  const answer::Calendar calendar = engine.TodayCalendar(ctx);
  const brief::DataSpans spans =
      brief::SpansOf(engine, ctx, assembled.vocab, assembled.opened, calendar);
  return Starters(CheckedCandidates(assembled.vocab, calendar, spans), audience, assembled.vocab,
                  calendar);
}

}  // namespace ks::boards
