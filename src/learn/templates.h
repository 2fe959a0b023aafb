// File: learn/templates.h
//
// The changeable parts of an expert's query template, as the matcher needs them: which value
// columns and which kinds of part (period, date, top) a template has, the values known for its
// value columns, binding a question's own values, and filling the SQL. The matcher reaches
// templates only through TemplateReader; NoTemplates, the reader in use until expert
// templates are read, treats every verified answer as a plain one.
//
// Implementations are read-only once made and safe from any thread.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "answer/calendar.h"
#include "answer/vocab.h"

namespace ks::learn {

// The kinds of changeable part of one template.
struct ParamColumns {
  std::set<std::string> value_columns;  // lower case
  bool period = false;
  bool date = false;
  bool top = false;
};

// Placeholder name to bound value; empty when the question binds nothing.
using Bindings = std::map<std::string, std::string>;

struct Filled {
  std::string sql;
  std::string note;  // which values were bound, for the card
};

class Template {
 public:
  virtual ~Template() = default;
  virtual ParamColumns Columns() const = 0;
  // The known values of the value columns, lower case.
  virtual std::vector<std::string> KnownValues() const = 0;
  // The question's own values for the placeholders.
  virtual Bindings Bind(const answer::Vocab& vocab, const answer::Calendar& calendar,
                        std::string_view question) const = 0;
  // The SQL with the bindings (each unbound placeholder keeps its own value), or the reason it
  // cannot be filled.
  virtual std::variant<Filled, std::string> Fill(std::string_view sql,
                                                 const Bindings& bindings) const = 0;
};

class TemplateReader {
 public:
  virtual ~TemplateReader() = default;
  // The template a verified answer's stored placeholders describe; null for a plain answer or
  // placeholders that do not read.
  virtual std::shared_ptr<const Template> Read(std::string_view params_json) const = 0;
};

// Every verified answer is a plain one.
class NoTemplates final : public TemplateReader {
 public:
  std::shared_ptr<const Template> Read(std::string_view) const override { return nullptr; }
};

}  // namespace ks::learn
