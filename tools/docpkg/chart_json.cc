/*
 * Builds an answer::Chart by walking a JSON object key by key. Get reads plain values, Number
 * those whose absence must stay distinct from zero, and List the arrays, while UnitOf fills a unit
 * from its own sub-object. Null counts as missing in these helpers. ChartFromJson does not
 * cross-check what it reads, so categories and series values may differ in length.
 */
#include "docpkg/chart_json.h"

namespace ks::docpkg {
namespace {

using nlohmann::json;

template <class T>
T Get(const json& object, const char* key, T fallback = T()) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  return it->get<T>();
}

// Unlike Get<double>, this keeps a missing number apart from zero: a "size" of 0 gives 0.0, no
// "size" gives nullopt.
std::optional<double> Number(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return it->get<double>();
}

answer::Unit UnitOf(const json& object) {
  return answer::Unit{.kind = Get<std::string>(object, "kind"),
                      .currency = Get<std::string>(object, "currency"),
                      .style = Get<std::string>(object, "style"),
                      .decimals = Get<int>(object, "decimals")};
}

const json& List(const json& object, const char* key) {
  // Static, so the returned reference stays valid while the caller loops over it.
  static const json kEmpty = json::array();
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? kEmpty : *it;
}

}  // namespace

answer::Chart ChartFromJson(const json& in) {
  answer::Chart chart;
  chart.type = Get<std::string>(in, "type");
  chart.title = Get<std::string>(in, "title");
  if (in.contains("unit")) chart.unit = UnitOf(in.at("unit"));
  // Null for the whole list gives an empty one, but a null among the names throws.
  chart.categories = Get<std::vector<std::string>>(in, "categories");
  for (const json& series : List(in, "series")) {
    answer::Series one{.name = Get<std::string>(series, "name")};
    for (const json& value : List(series, "values")) {
      // A null keeps its slot: 1, null, 3 gives three entries, so later values do not shift.
      one.values.push_back(value.is_null() ? std::nullopt
                                           : std::optional<double>(value.get<double>()));
    }
    chart.series.push_back(std::move(one));
  }
  // The fallback of -1 tells a missing highlight from an explicit 0.
  chart.highlight = Get<int>(in, "highlight", -1);
  chart.others = Get<bool>(in, "others");
  for (const json& step : List(in, "steps")) {
    // Filled by position, like dots, bins and points below, so the order must follow the fields of
    // the target struct.
    chart.steps.push_back({Get<std::string>(step, "label"), Get<double>(step, "value"),
                           Get<std::string>(step, "kind")});
  }
  for (const json& dot : List(in, "dots")) {
    chart.dots.push_back(
        {Get<std::string>(dot, "label"), Number(dot, "start"), Number(dot, "end")});
  }
  for (const json& bin : List(in, "bins")) {
    chart.bins.push_back(
        {Get<double>(bin, "from"), Get<double>(bin, "to"), Get<double>(bin, "count")});
  }
  for (const json& point : List(in, "points")) {
    chart.points.push_back({Get<std::string>(point, "label"), Get<double>(point, "x"),
                            Get<double>(point, "y"), Number(point, "size")});
  }
  if (in.contains("x_unit")) chart.x_unit = UnitOf(in.at("x_unit"));
  if (in.contains("size_unit")) chart.size_unit = UnitOf(in.at("size_unit"));
  chart.x_label = Get<std::string>(in, "x_label");
  chart.y_label = Get<std::string>(in, "y_label");
  chart.size_label = Get<std::string>(in, "size_label");
  chart.value_label = Get<std::string>(in, "value_label");
  chart.category_label = Get<std::string>(in, "category_label");
  return chart;
}

}  // namespace ks::docpkg
