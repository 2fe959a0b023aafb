#include "answer/assembly/vocab_source.h"

#include "answer/assembly/builder.h"
#include "answer/assembly/choice_words.h"
#include "answer/assembly/patterns.h"
#include "answer/assembly/reading.h"
#include "answer/assembly/semantics.h"
#include "answer/assembly/templates.h"
#include "store/dictionary.h"
#include "store/rules_measures.h"

namespace ks::answer {

VocabSource::VocabSource(app::App& app, QuestionReader reader)
    : app_(app), reader_(std::move(reader)) {}

}  // namespace ks::answer
