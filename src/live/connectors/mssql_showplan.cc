/*
 * Streams one XML plan through expat and adds up its statements, cost and table reads.
 * ParseShowplan builds a fresh Reader for each document; expat calls back into Start and End,
 * which keep a stack of open element names and a stack of open RelOp elements. Attributes are
 * taken when an element opens, but an operator is counted only when it closes, once its table is
 * known. A failure inside a callback is recorded and stops the parser, and Read throws it after
 * expat has returned.
 */
#include "live/connectors/mssql_showplan.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::live::connectors {
namespace {

// expat puts this between the namespace URI and the local name. XML does not allow the character
// in a document, so it cannot be part of either.
constexpr char kNamespaceSeparator = '\x01';

// One RelOp element while it is open.
struct PlanOp {
  std::string physical;
  double est_rows = 0;
  double est_rows_read = 0;
  double table_cardinality = 0;
  double rebinds = 0;
  double rewinds = 0;
  std::string schema;
  std::string table;
  // Set by the first Object, even one without a Table, so later Objects of the same operator
  // cannot replace it.
  bool has_object = false;
};

// Plan elements arrive as URI, separator, name; attributes without a prefix arrive bare and come
// back whole.
std::string_view LocalName(std::string_view name) {
  const size_t at = name.rfind(kNamespaceSeparator);
  return at == std::string_view::npos ? name : name.substr(at + 1);
}

// The value of the first attribute with that local name, or null.
const char* Attribute(const XML_Char** atts, std::string_view name) {
  // expat passes names and values alternately, ended by a null name.
  for (const XML_Char** at = atts; at[0] != nullptr; at += 2) {
    if (LocalName(at[0]) == name) return at[1];
  }
  return nullptr;
}

std::string TextAttribute(const XML_Char** atts, std::string_view name) {
  const char* value = Attribute(atts, name);
  return value == nullptr ? std::string() : std::string(value);
}

// A decimal number, or 0 when absent or unreadable.
double NumberAttribute(const XML_Char** atts, std::string_view name) {
  const char* raw = Attribute(atts, name);
  if (raw == nullptr) return 0;
  const std::string_view text = TrimAsciiSpace(raw);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "12abc" gives 0, not 12. from_chars also accepts "inf" and
  // "nan", which are dropped here so that they do not reach the sums.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
  return value;
}

// "[a]]b]" is a]b; a name without brackets stays as it is.
std::string Unquote(std::string_view name) {
  if (name.size() < 2 || name.front() != '[' || name.back() != ']') return std::string(name);
  std::string out;
  const std::string_view inner = name.substr(1, name.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    if (inner[i] == ']' && i + 1 < inner.size() && inner[i + 1] == ']') ++i;
  }
  return out;
}

// Cut towards zero, kept within the 64-bit range.
int64_t Whole(double value) {
  // 9e18 lies just below the int64_t maximum of about 9.22e18, so the cast stays defined even for
  // an infinite product.
  return static_cast<int64_t>(std::clamp(std::trunc(value), -9e18, 9e18));
}

bool IsSeek(std::string_view op) {
  return op == "Index Seek" || op == "Clustered Index Seek" || op == "Key Lookup" ||
         op == "RID Lookup";
}

bool IsScan(std::string_view op) {
  return op == "Table Scan" || op == "Index Scan" || op == "Clustered Index Scan" ||
         op == "Columnstore Index Scan";
}

// Good for one document: Read passes the text as the final piece and moves the plan out.
class Reader {
 public:
  Reader() : parser_(XML_ParserCreateNS("UTF-8", kNamespaceSeparator), &XML_ParserFree) {
    if (parser_ == nullptr) throw std::bad_alloc();
    // The parser keeps this raw pointer for its callbacks, so the Reader must stay at its address
    // while parsing.
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &OnStart, &OnEnd);
    XML_SetEntityDeclHandler(parser_.get(), &OnEntityDecl);
    XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  }

  Showplan Read(std::string_view xml) {
    if (xml.size() > kMaxShowplanBytes) {
      Fail(ks::StrCat("the plan is larger than ", kMaxShowplanBytes >> 20, " MiB"));
    }
    if (XML_Parse(parser_.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) !=
        XML_STATUS_OK) {
      // After Fail, expat would report only that parsing was aborted, so its own message is used
      // just when no reason was recorded.
      if (failure_.empty()) {
        failure_ = ks::StrCat(XML_ErrorString(XML_GetErrorCode(parser_.get())), " on line ",
                              XML_GetCurrentLineNumber(parser_.get()));
      }
    }
    if (!failure_.empty()) throw Internal(ks::StrCat("unreadable plan: ", failure_));
    return std::move(plan_);
  }

 private:
  void Fail(std::string reason) {
    // The first reason wins, because expat may still deliver a callback after being told to stop.
    if (failure_.empty()) failure_ = std::move(reason);
    XML_StopParser(parser_.get(), XML_FALSE);
  }

  void Start(std::string_view name, const XML_Char** atts) {
    // Checked before the push, so 1000 elements may be open and the 1001st is refused.
    if (names_.size() >= static_cast<size_t>(kMaxShowplanDepth)) {
      return Fail(ks::StrCat("elements are nested deeper than ", kMaxShowplanDepth));
    }
    // A statement of the batch itself: those inside a conditional's branches are not counted.
    if (absl::StartsWith(ToAbsl(name), "Stmt") && names_.size() >= 2 &&
        names_.back() == "Statements" && names_[names_.size() - 2] == "Batch") {
      // The new element is not on names_ yet, so the test above saw its parent and grandparent. A
      // missing StatementType still adds an entry, an empty one.
      plan_.statements.push_back(absl::AsciiStrToUpper(TextAttribute(atts, "StatementType")));
      plan_.estimate.cost += NumberAttribute(atts, "StatementSubTreeCost");
    }
    names_.emplace_back(name);
    if (name == "RelOp") {
      ops_.push_back({.physical = TextAttribute(atts, "PhysicalOp"),
                      .est_rows = NumberAttribute(atts, "EstimateRows"),
                      .est_rows_read = NumberAttribute(atts, "EstimatedRowsRead"),
                      .table_cardinality = NumberAttribute(atts, "TableCardinality"),
                      .rebinds = NumberAttribute(atts, "EstimateRebinds"),
                      .rewinds = NumberAttribute(atts, "EstimateRewinds")});
    } else if (name == "Object" && !ops_.empty() && !ops_.back().has_object) {
      // The Object goes to the innermost open RelOp, so a join does not take the tables of
      // operators nested in it.
      ops_.back().schema = Unquote(TextAttribute(atts, "Schema"));
      ops_.back().table = Unquote(TextAttribute(atts, "Table"));
      ops_.back().has_object = true;
    }
  }

  void End(std::string_view name) {
    if (!names_.empty()) names_.pop_back();
    if (name != "RelOp" || ops_.empty()) return;
    const PlanOp op = std::move(ops_.back());
    ops_.pop_back();
    // Operators without a table, such as joins and sorts, add nothing; otherwise the same rows
    // would count again at each level above the read.
    if (!op.has_object || op.table.empty()) return;
    const double rows = op.est_rows_read != 0 ? op.est_rows_read : op.est_rows;
    // The first run plus every repeat: 99 rebinds and no rewinds make 100 executions, so a seek
    // reading 3 rows each time adds 300.
    const double executions = 1 + op.rebinds + op.rewinds;
    PlanEstimate& estimate = plan_.estimate;
    if (IsSeek(op.physical)) {
      estimate.rows_read += Whole(rows * executions);
    } else if (IsScan(op.physical)) {
      // A scan is charged the table's full size even if few rows are expected out of it; the row
      // estimate stands in when no size is given.
      const double size = op.table_cardinality != 0 ? op.table_cardinality : rows;
      estimate.rows_read += Whole(executions * size);
      // Lists the size of one pass, while rows_read above counts all executions. A table scanned
      // by two operators is listed twice.
      estimate.full_scans.push_back(
          {op.schema.empty() ? op.table : ks::StrCat(op.schema, ".", op.table), Whole(size)});
    }
  }

  // expat's C frames must not be crossed by an exception: a failure stops the parser instead.
  static void OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto* reader = static_cast<Reader*>(data);
    try {
      reader->Start(LocalName(name), atts);
    } catch (const std::exception& e) {  // a C callback must not throw
      reader->Fail(e.what());
    }
  }
  static void OnEnd(void* data, const XML_Char* name) {
    auto* reader = static_cast<Reader*>(data);
    try {
      reader->End(LocalName(name));
    } catch (const std::exception& e) {  // a C callback must not throw
      reader->Fail(e.what());
    }
  }
  static void OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                           const XML_Char*, const XML_Char*, const XML_Char*) {
    // Declarations come before the root element, so the parse stops before content could refer to
    // an entity.
    static_cast<Reader*>(data)->Fail("the plan declares entities");
  }

  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_;
  std::vector<std::string> names_;
  std::vector<PlanOp> ops_;
  Showplan plan_;
  std::string failure_;
};

}  // namespace

Showplan ParseShowplan(std::string_view xml) {
  // expat would reject an empty document as having no root element, so this case never reaches it.
  if (xml.empty()) return {};
  return Reader().Read(xml);
}

}  // namespace ks::live::connectors
