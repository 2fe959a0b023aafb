// File: answer/engine/histogram_writer.h
//
// What the engine hands the SQL writer for a histogram: the writer of its statistics or
// binned query in the source's dialect, and the fitting of the bin width by running the
// statistics query first. Stateless; safe on any thread.
#pragma once

#include <functional>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/sql_writer.h"
#include "answer/vocab.h"
#include "plugin/records.h"

namespace ks::answer {

// Writes the histogram query of the choices' table in the vocabulary's dialect.
DistributionWriter HistogramWriter(const Vocab& vocab, const VTable& table);

// The query of the choices, histograms included.
Query GenerateAny(const Choices& choices, const Vocab& vocab, const Calendar& calendar);

// Keeps a bin width in distribution choices, running the statistics query with `run` (the
// SQL text, at most one row). Other choices are left alone. Throws what `run` throws.
void FitHistogram(Choices& choices, const Vocab& vocab, const Calendar& calendar,
                  const std::function<plugin::Result(const std::string& sql)>& run);

}  // namespace ks::answer
