// The settings page: the view of the editable settings and the check of a change.
#include "manager/settings_page.h"

#include <absl/strings/str_format.h>

#include <boost/asio/ssl/context.hpp>
#include <map>
#include <optional>

#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "errcodes/error.h"
#include "logging/redact.h"
#include "manager/cert_apply.h"
#include "manager/listen.h"
#include "syslogfwd/config.h"

extern char** environ;

namespace ks::manager {
namespace {

constexpr std::string_view kSecretDots = "••••••••";

// The port of a listen address; the whole text when it is not host:port.
std::string PortOf(std::string_view address) {
  std::string host, port;
  if (!syslogfwd::SplitHostPort(address, &host, &port)) return std::string(address);
  return port;
}

// The file's variables, then `changes` (an empty value removes the key), then the environment.
settings::Values Merged(const settings::Values& file, const settings::Values& changes) {
  settings::Values out = file;
  for (const auto& [key, value] : changes) {
    if (value.empty()) {
      out.erase(key);
    } else {
      out[key] = value;
    }
  }
  for (const auto& [key, value] : Environment()) out[key] = value;
  return out;
}

std::string WithoutSettingsPrefix(std::string text) {
  constexpr std::string_view kPrefix = "settings: ";
  if (text.starts_with(kPrefix)) text.erase(0, kPrefix.size());
  return text;
}

// What the page shows of one item.
nlohmann::ordered_json ItemView(const settings::Item& item, const settings::Settings& next,
                                const settings::Settings& defaults, const settings::Doc* doc,
                                const FileVars& file, const std::map<std::string, std::string>& env,
                                const std::string& in_effect) {
  nlohmann::ordered_json view = nlohmann::ordered_json::parse(item.ToJson());
  auto shown = [&item](const std::string& text) {
    return item.secret && !text.empty() ? std::string(kSecretDots) : text;
  };
  const std::string value = next.Value(item.key);
  auto in_file = file.values.find(item.key);
  const std::string file_value = in_file == file.values.end() ? "" : in_file->second;
  view["value"] = shown(value);
  view["default"] = defaults.Value(item.key);
  view["source"] = env.contains(item.key) ? "environment"
                   : !file_value.empty()  ? "file"
                                          : "default";
  if (!file_value.empty()) view["file_value"] = shown(file_value);
  view["meaning"] = doc ? doc->meaning : "";
  if (doc && !doc->note.empty()) view["example"] = doc->note;
  view["in_effect"] = shown(in_effect);
  if (in_effect != value && !item.read_only) view["pending"] = item.apply;
  return view;
}

// Whether the key pair loads as the HTTPS server loads it; the reason when it does not.
std::optional<std::string> KeyPairProblem(const std::string& cert, const std::string& key) {
  boost::asio::ssl::context context(boost::asio::ssl::context::tls_server);
  boost::system::error_code ec;
  context.use_certificate_chain_file(cert, ec);
  if (ec) return absl::StrFormat("loading the TLS certificate %s: %s", cert, ec.message());
  context.use_private_key_file(key, boost::asio::ssl::context::pem, ec);
  if (ec) return absl::StrFormat("loading the TLS key %s: %s", key, ec.message());
  if (SSL_CTX_check_private_key(context.native_handle()) != 1) {
    return absl::StrFormat("the TLS key %s does not belong to the certificate %s", key, cert);
  }
  return std::nullopt;
}

// A new listen address whose port is not the running one's is tried once, so that a port
// another program holds is refused before it is saved.
void TryListen(const Manager& m, const std::string& key, const std::string& value) {
  const std::string running = m.cfg().Value(key);
  if (PortOf(value) == PortOf(running)) return;
  try {
    Listen(
        {value, key, SettingsFileName(m.cfg())}, [](api::Call&) {}, {}, std::nullopt);
  } catch (const PortError&) {
    throw Fail("KS3-5010",
               absl::StrFormat("%s=%s: port %s is in use by another program on this server; "
                               "choose another",
                               key, value, PortOf(value)));
  } catch (const std::exception& e) {  // any other failure is the refusal's detail
    throw Fail("KS3-5010", e.what());
  }
}

// Step 3 of the check: each change against its item and the environment, trimmed.
settings::Values AcceptEach(const nlohmann::json& changes,
                            const std::map<std::string, std::string>& env) {
  settings::Values accepted;
  for (const auto& [key, raw] : changes.items()) {
    if (!raw.is_string()) throw Fail("KS3-5002", StrCat(key, " must be a text"));
    const settings::Item* item = settings::ServerItem(key);
    if (item == nullptr) {
      throw Fail("KS3-5010", StrCat(key, " is not a server setting the Manager changes"));
    }
    if (item->read_only) {
      throw Fail("KS3-5010",
                 StrCat(key,
                        " is not changed here: the files in it must move with it. Stop the "
                        "service, move them, change ",
                        key,
                        " in the settings file by hand and start the service (Installation "
                        "Guide)."));
    }
    if (env.contains(key)) throw Fail("KS3-5011", EnvAdvice(key));
    std::string value(TrimSpace(raw.get<std::string>()));
    if (auto problem = item->Check(value)) throw Fail("KS3-5010", *problem);
    accepted[key] = std::move(value);
  }
  return accepted;
}

// Steps 6 to 10: the settings the next start would read, checked as a whole.
void CheckWhole(const Manager& m, const settings::Values& file, const settings::Values& accepted) {
  settings::Settings next;
  try {
    next = settings::Parse(Merged(file, accepted));
  } catch (const InvalidArgument& e) {
    throw Fail("KS3-5010", WithoutSettingsPrefix(e.what()));
  }
  if (SamePort(next.listen, next.manager_listen)) {
    throw Fail("KS3-5010",
               absl::StrFormat("KS_LISTEN (%s) and KS_MANAGER_LISTEN (%s) name the same port: "
                               "%s and its Manager each need their own",
                               next.listen, next.manager_listen, brand::Current().product));
  }
  if (!next.tls_cert.empty() &&
      (accepted.contains("KS_TLS_CERT") || accepted.contains("KS_TLS_KEY"))) {
    if (auto problem = KeyPairProblem(next.tls_cert, next.tls_key)) {
      throw Fail("KS3-5010", StrCat("KS_TLS_CERT and KS_TLS_KEY: ", *problem));
    }
  }
  const bool syslog = std::any_of(accepted.begin(), accepted.end(), [](const auto& change) {
    return change.first.starts_with("KS_SYSLOG_");
  });
  if (syslog) {
    const syslogfwd::Config config{.addr = next.syslog_addr,
                                   .transport = next.syslog_transport,
                                   .ca_file = next.syslog_ca,
                                   .cert_file = next.syslog_cert,
                                   .key_file = next.syslog_key,
                                   .facility = next.syslog_facility,
                                   .level = next.syslog_level};
    try {
      config.Check();
    } catch (const InvalidArgument& e) {
      throw Fail("KS3-5010", e.what());
    }
  }
  for (const char* key : {"KS_LISTEN", "KS_MANAGER_LISTEN"}) {
    if (auto it = accepted.find(key); it != accepted.end()) TryListen(m, key, next.Value(key));
  }
}

}  // namespace

std::map<std::string, std::string> Environment() {
  std::map<std::string, std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos || !text.starts_with("KS_")) continue;
    out.emplace(text.substr(0, eq), text.substr(eq + 1));
  }
  return out;
}

FileVars ReadFileVars(const std::string& file) {
  FileVars out;
  if (file.empty()) return out;
  try {
    settings::ReadEnvFile(file, out.values);
    out.exists = true;
  } catch (const NotFound&) {          // a missing file is an empty one
  } catch (const std::exception& e) {  // shown on the page and refused on a change
    out.error = e.what();
  }
  return out;
}

std::string EnvAdvice(std::string_view key) {
  return StrCat(key, " is set in the environment of the ", brand::Current().product,
                " service (the systemd unit's Environment=, the launchd plist's "
                "EnvironmentVariables, or the Windows service's environment, or the shell that "
                "started it). The environment wins over the settings file, so a change here "
                "would not take effect: change it there, or remove it there to use the settings "
                "file, and restart the service.");
}

std::string SettingsNotWritable(std::string_view program, std::string_view file,
                                std::string_view error) {
  const std::string name = std::filesystem::path(program).filename().string();
  return absl::StrFormat(
      "the Manager cannot write the settings file %s (%s), so nothing was changed. Run \"%s "
      "service install\" again as root/Administrator (the settings and data are kept), or edit "
      "the file by hand",
      file, error, name);
}

std::string AuditValue(std::string_view text, const settings::Item& item) {
  if (text.empty()) return "(default)";
  if (item.secret) return std::string(kSecretDots);
  return logging::RedactText(text);
}

std::string SettingsTemplate(const Manager& m) {
  const std::string& given = m.options().settings_template;
  return given.empty() ? settings::BrandedTemplate() : given;
}

nlohmann::ordered_json SettingsView(Manager& m) {
  const std::string& file_name = m.options().config_file;
  nlohmann::ordered_json page;
  page["file"] = file_name;
  const FileVars file = ReadFileVars(file_name);
  page["file_exists"] = file.exists;
  page["backup"] = file_name.empty() ? "" : StrCat(file_name, ".bak");
  std::string problem = file.error;
  settings::Settings next = m.cfg();
  try {
    next = settings::Parse(Merged(file.values, {}));
  } catch (const InvalidArgument& e) {
    problem = e.what();
  }
  settings::Settings defaults = next;
  try {
    defaults = settings::Parse({{"KS_DATA_DIR", next.data_dir}});
  } catch (const InvalidArgument&) {  // the next start's settings stand in
  }
  std::map<std::string, settings::Doc> docs;
  for (settings::Doc& doc : settings::ParseTemplate(SettingsTemplate(m))) {
    docs.emplace(doc.name, std::move(doc));
  }
  const std::map<std::string, std::string> env = Environment();
  const settings::Settings app = m.AppSettings();
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  std::string restart;
  for (const settings::Item& item : settings::ServerItems()) {
    auto doc = docs.find(item.key);
    const std::string in_effect =
        item.apply == "manager" ? m.cfg().Value(item.key) : app.Value(item.key);
    nlohmann::ordered_json view = ItemView(
        item, next, defaults, doc == docs.end() ? nullptr : &doc->second, file, env, in_effect);
    if (view.contains("pending") && restart != "manager") restart = view["pending"];
    items.push_back(std::move(view));
  }
  page["settings"] = std::move(items);
  page["restart"] = restart;
  page["app"] = m.supervisor().Status().state;
  page["next"] = ToJson(AddressOf(next.manager_listen, !next.tls_cert.empty()));
  if (!problem.empty()) page["problem"] = problem;
  return page;
}

settings::Values CheckChanges(Manager& m, const nlohmann::json& changes) {
  if (!changes.is_object() || changes.empty()) throw Fail("KS3-5002", "no change");
  const std::string& file_name = m.options().config_file;
  if (file_name.empty()) {
    throw Fail("KS3-5010",
               "the Manager was started without a settings file; start it with -config <file> "
               "to change settings here");
  }
  settings::Values accepted = AcceptEach(changes, Environment());
  const FileVars file = ReadFileVars(file_name);
  if (!file.error.empty()) {
    throw Fail("KS3-5010", StrCat("the settings file cannot be read: ", file.error));
  }
  std::erase_if(accepted, [&file](const auto& change) {
    auto now = file.values.find(change.first);
    return change.second == (now == file.values.end() ? "" : now->second);
  });
  if (accepted.empty()) return accepted;
  CheckWhole(m, file.values, accepted);
  return accepted;
}

}  // namespace ks::manager
