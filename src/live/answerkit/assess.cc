/*
 * Turns what a connector reported about a server into labelled display lines and into JSON.
 * AssessEnvironment reduces the privilege findings to counts and hands them with the environment
 * to Assess, which looks facts up in the support matrix and puts tier, evidence and advice on
 * their lines. A last pass in Assess derives the tier labels, so the code that builds a line need
 * not set them. EnvironmentJson then takes the finished lines with the same environment and leaves
 * out optional fields that are empty.
 */
#include "live/answerkit/assess.h"

#include <absl/strings/str_format.h>
#include <absl/strings/strip.h>

#include "base/strings.h"
#include "brand/brand.h"

namespace ks::live::answerkit {
namespace {

std::string Plural(int count) { return count == 1 ? "" : "s"; }

std::string Trimmed(const std::string& text) {
  return std::string(absl::StripAsciiWhitespace(text));
}

// A null item means the matrix has no entry for the fact; the line still shows its value, with
// tier, evidence and advice left empty.
support::Line Tiered(std::string label, std::string value, const support::Item* item) {
  support::Line line{.label = std::move(label), .value = std::move(value)};
  if (item != nullptr) {
    line.tier = item->tier;
    line.evidence = item->evidence;
    line.advice = item->advice;
  }
  return line;
}

// The id is left out when empty, but the value is written even then, so readers can count on
// "value" being present.
nlohmann::ordered_json FactJson(const connectors::Fact& fact) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (!fact.id.empty()) out["id"] = fact.id;
  out["value"] = fact.value;
  return out;
}

}  // namespace

std::vector<support::Line> Assess(const support::Matrix& matrix, std::string_view engine_name,
                                  const connectors::Environment& env,
                                  const std::optional<LoginSummary>& login) {
  const support::Engine* engine = support::For(matrix, engine_name);
  std::vector<support::Line> lines;
  // On these two hosted services the Version line gets no tier, evidence or advice, even when
  // VersionFor finds an entry. The Service line below still carries what the matrix says about the
  // deployment.
  const bool cloud_service =
      env.hosting && (env.hosting->id == "azure-sqldb" || env.hosting->id == "azure-mi");
  support::Line version{
      .label = "Version",
      .value = env.release.empty() ? env.product : ks::StrCat(env.product, " (", env.release, ")")};
  const support::Version* found = support::VersionFor(matrix, env.family, env.major, env.minor);
  if (found != nullptr && !cloud_service && engine != nullptr) {
    version.tier = found->tier;
    // Evidence "Tested." with end of support "2030" becomes "Tested. Vendor support ends: 2030.";
    // trimming removes the leading space when the evidence is empty.
    version.evidence =
        found->end_of_support.empty()
            ? found->evidence
            : Trimmed(ks::StrCat(found->evidence, " Vendor support ends: ", found->end_of_support,
                                 "."));
    version.advice = found->advice;
  }
  lines.push_back(std::move(version));
  if (!env.edition.empty()) lines.push_back({.label = "Edition", .value = env.edition});
  // An engine name the matrix does not know yields just the Version line and, when there is one,
  // the Edition line; even the login verdict is left out.
  if (engine != nullptr) {
    if (env.hosting) {
      lines.push_back(
          Tiered("Service", env.hosting->value, engine->FindItem("deployments", env.hosting->id)));
    } else {
      lines.push_back({.label = "Service",
                       .value = ks::StrCat("No cloud service recognised (self-managed, or a "
                                           "service ",
                                           brand::Product(), " does not recognise)")});
    }
    for (const connectors::Fact& fact : env.topology) {
      lines.push_back(Tiered("Topology", fact.value, engine->FindItem("deployments", fact.id)));
    }
    if (env.connect_with) {
      lines.push_back(Tiered("Connected with", env.connect_with->value,
                             engine->FindItem("connect_with", env.connect_with->id)));
    }
    if (env.sign_in) {
      const support::Item* item = engine->FindItem("sign_ins", env.sign_in->id);
      std::string value = env.sign_in->value;
      if (value.empty() && item != nullptr) value = item->name;
      lines.push_back(Tiered("Sign-in", std::move(value), item));
    }
    if (env.encryption) {
      lines.push_back(Tiered("Encryption", env.encryption->value,
                             engine->FindItem("encryption", env.encryption->id)));
    } else if (!env.encrypted) {
      // Reached only when nothing is known about encryption. If encrypted is set but there is no
      // encryption fact, no line is shown.
      lines.push_back({.label = "Encryption", .value = "Could not be seen by this login"});
    }
    if (!env.charset.empty()) lines.push_back({.label = "Character set", .value = env.charset});
    if (!env.time_zone.empty()) lines.push_back({.label = "Time zone", .value = env.time_zone});
    if (login) {
      support::Line line{.label = "Login"};
      // Any verdict other than read-only, an unfamiliar one included, falls to the blocking
      // branch, so a new verdict value shows as refused until it is handled here.
      if (login->verdict == connectors::kVerdictReadOnly) {
        line.status = "ok";
        line.value = Trimmed(ks::StrCat(login->login, " — read-only"));
        // With login "app" and two warnings the value is "app — read-only (2 warnings)"; with none
        // the bracket is absent.
        if (login->warnings > 0) {
          line.value +=
              absl::StrFormat(" (%d warning%s)", login->warnings, Plural(login->warnings));
        }
      } else {
        line.status = "block";
        line.value =
            Trimmed(absl::StrFormat("%s — can change data (%d blocking finding%s): refused",
                                    login->login, login->blocking, Plural(login->blocking)));
        line.advice =
            "Create a login with only the grants in “What the DBA runs”, and use it here.";
      }
      lines.push_back(std::move(line));
    }
  }
  for (support::Line& line : lines) {
    if (!line.tier.empty()) line.tier_label = support::TierLabel(line.tier);
  }
  return lines;
}

std::vector<support::Line> AssessEnvironment(std::string_view engine,
                                             const connectors::ServerInfo* info,
                                             const connectors::PrivilegeReport* privileges) {
  if (info == nullptr || !info->env) return {};
  std::optional<LoginSummary> login;
  // Without a privilege report login stays unset, so Assess adds no Login line instead of one with
  // zero counts.
  if (privileges != nullptr) {
    login = LoginSummary{.login = privileges->login, .verdict = privileges->verdict};
    for (const connectors::Finding& finding : privileges->findings) {
      if (finding.severity == connectors::kSeverityBlock) ++login->blocking;
      if (finding.severity == connectors::kSeverityWarn) ++login->warnings;
    }
  }
  return Assess(support::Get(), engine, *info->env, login);
}

nlohmann::ordered_json EnvironmentJson(const connectors::Environment& env,
                                       const std::vector<support::Line>& lines) {
  nlohmann::ordered_json out = {
      {"family", env.family}, {"product", env.product}, {"major", env.major}, {"minor", env.minor}};
  if (!env.release.empty()) out["release"] = env.release;
  if (!env.edition.empty()) out["edition"] = env.edition;
  if (env.hosting) out["hosting"] = FactJson(*env.hosting);
  if (!env.topology.empty()) {
    out["topology"] = nlohmann::ordered_json::array();
    for (const connectors::Fact& fact : env.topology) out["topology"].push_back(FactJson(fact));
  }
  if (env.connect_with) out["connect_with"] = FactJson(*env.connect_with);
  if (env.sign_in) out["sign_in"] = FactJson(*env.sign_in);
  // Tests presence, not truth: a known false is written as false, and an unknown state leaves the
  // key out.
  if (env.encrypted) out["encrypted"] = *env.encrypted;
  if (env.encryption) out["encryption"] = FactJson(*env.encryption);
  if (!env.charset.empty()) out["charset"] = env.charset;
  if (!env.time_zone.empty()) out["time_zone"] = env.time_zone;
  if (!lines.empty()) {
    nlohmann::ordered_json shown = nlohmann::ordered_json::array();
    for (const support::Line& line : lines) {
      nlohmann::ordered_json one = {{"label", line.label}, {"value", line.value}};
      // Pointers let the loop test the strings in place without copying them. Label and value are
      // written even when empty, these keys just when they hold text.
      for (const auto& [key, value] :
           {std::pair<const char*, const std::string*>{"tier", &line.tier},
            {"tier_label", &line.tier_label},
            {"status", &line.status},
            {"evidence", &line.evidence},
            {"advice", &line.advice}}) {
        if (!value->empty()) one[key] = *value;
      }
      shown.push_back(std::move(one));
    }
    out["lines"] = std::move(shown);
  }
  return out;
}

}  // namespace ks::live::answerkit
