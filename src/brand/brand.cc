/*
 * Loads the one brand of the program and derives texts from it. The first call of Current or Asset
 * reads the embedded files, decodes brand.json strictly, validates the record and checks that the
 * required images exist; later calls share that result. Parse runs the same decoding and
 * validation on any bytes. The Brand methods then build the support line, the colour sheet and the
 * record for the web client from the loaded fields.
 */
#include "brand/brand.h"

#include <absl/strings/str_join.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include <vector>

#include "base/embedded.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/internal.h"

namespace ks::brand {
namespace {

using nlohmann::json;

// Names the kind for error messages. Signed, unsigned and floating-point numbers are separate
// types in the library and all end in the default case.
const char* JsonKind(const json& value) {
  switch (value.type()) {
    case json::value_t::object:
      return "object";
    case json::value_t::array:
      return "array";
    case json::value_t::string:
      return "string";
    case json::value_t::boolean:
      return "bool";
    case json::value_t::null:
      return "null";
    default:
      return "number";
  }
}

// Strict decoding: every key must be one the record has, every value of the right kind.
// A null value leaves the field as it is, as a JSON decoder into a record does.
class Decoder {
 public:
  // Keeps a reference to the object, not a copy, so the JSON must outlive the decoder. In Decode
  // every decoder points into `root`, which lives until the function returns.
  explicit Decoder(const json& object, std::string path)
      : object_(object), path_(std::move(path)) {}

  // Throws at the first key that is not in the list, so one message names one unknown key even
  // when there are several.
  void Known(std::initializer_list<std::string_view> keys) {
    for (const auto& [key, value] : object_.items()) {
      bool found = false;
      for (std::string_view known : keys) found = found || known == key;
      if (!found) throw InvalidArgument(ks::StrCat("json: unknown field ", Quote(key)));
    }
  }

  void Text(std::string_view key, std::string& out) {
    const json* value = Find(key);
    if (value == nullptr) return;
    if (!value->is_string()) Mismatch(key, *value, "string");
    out = value->get<std::string>();
  }

  void Flag(std::string_view key, bool& out) {
    const json* value = Find(key);
    if (value == nullptr) return;
    if (!value->is_boolean()) Mismatch(key, *value, "bool");
    out = value->get<bool>();
  }

  // An object member; nullptr when absent or null.
  const json* Object(std::string_view key) {
    const json* value = Find(key);
    if (value != nullptr && !value->is_object()) Mismatch(key, *value, "object");
    return value;
  }

  // Entries are read directly and not through Find, so a null colour is a mismatch here, whereas a
  // null field elsewhere is skipped. The joined key gives the full place in the message, such as
  // "colours.light.--teal".
  void TextMap(std::string_view key, std::map<std::string, std::string>& out) {
    const json* value = Object(key);
    if (value == nullptr) return;
    for (const auto& [token, colour] : value->items()) {
      if (!colour.is_string()) Mismatch(ks::StrCat(key, ".", token), colour, "string");
      out[token] = colour.get<std::string>();
    }
  }

  std::string Path(std::string_view key) const {
    return path_.empty() ? std::string(key) : ks::StrCat(path_, ".", key);
  }

 private:
  // Absent and null both give nullptr; this is what lets the readers above leave the field
  // untouched.
  const json* Find(std::string_view key) const {
    auto it = object_.find(std::string(key));
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
  }

  // For a support object whose email is 5 the message reads "json: cannot unmarshal number into
  // brand field support.email of type string".
  [[noreturn]] void Mismatch(std::string_view key, const json& value, std::string_view want) const {
    throw InvalidArgument(ks::StrCat("json: cannot unmarshal ", JsonKind(value),
                                     " into brand field ", Path(key), " of type ", want));
  }

  const json& object_;
  std::string path_;
};

Brand Decode(std::string_view bytes) {
  json root;
  try {
    // Reads the first JSON value only; what follows it is not looked at.
    std::istringstream in{std::string(bytes)};
    in >> root;
  } catch (const json::exception& e) {
    throw InvalidArgument(ks::StrCat("json: ", e.what()));
  }
  if (!root.is_object()) {
    throw InvalidArgument(ks::StrCat("json: cannot unmarshal ", JsonKind(root), " into brand"));
  }
  Brand b;
  Decoder top(root, "");
  // This list and the reads below must change together: a key read but not listed makes a file
  // that uses it fail, and a key listed but not read is accepted and ignored. The same holds for
  // the nested objects.
  top.Known({"id", "product", "product_versioned", "short_name", "company", "website", "support",
             "executable", "app_name", "bundle_id", "package_prefix", "file_prefix", "file_stem",
             "backup_prefix", "data_folder", "data_folder_linux", "service", "colours",
             "logo_in_header"});
  top.Text("id", b.id);
  top.Text("product", b.product);
  top.Text("product_versioned", b.product_versioned);
  top.Text("short_name", b.short_name);
  top.Text("company", b.company);
  top.Text("website", b.website);
  if (const json* support = top.Object("support")) {
    Decoder d(*support, "support");
    d.Known({"email", "phone", "url"});
    d.Text("email", b.support.email);
    d.Text("phone", b.support.phone);
    d.Text("url", b.support.url);
  }
  top.Text("executable", b.executable);
  top.Text("app_name", b.app_name);
  top.Text("bundle_id", b.bundle_id);
  top.Text("package_prefix", b.package_prefix);
  top.Text("file_prefix", b.file_prefix);
  top.Text("file_stem", b.file_stem);
  top.Text("backup_prefix", b.backup_prefix);
  top.Text("data_folder", b.data_folder);
  top.Text("data_folder_linux", b.data_folder_linux);
  if (const json* service = top.Object("service")) {
    Decoder d(*service, "service");
    d.Known({"name", "display_name", "description", "launchd_label", "systemd_unit", "unix_user",
             "linux_config_dir"});
    d.Text("name", b.service.name);
    d.Text("display_name", b.service.display_name);
    d.Text("description", b.service.description);
    d.Text("launchd_label", b.service.launchd_label);
    d.Text("systemd_unit", b.service.systemd_unit);
    d.Text("unix_user", b.service.unix_user);
    d.Text("linux_config_dir", b.service.linux_config_dir);
  }
  if (const json* colours = top.Object("colours")) {
    Decoder d(*colours, "colours");
    d.Known({"light", "dark"});
    d.TextMap("light", b.colours.light);
    d.TextMap("dark", b.colours.dark);
  }
  top.Flag("logo_in_header", b.logo_in_header);
  return b;
}

// All five are looked up, but "tray-template.png" may be missing without an error. A missing
// "brand.json" shows up when its bytes are parsed, and the other three are checked by
// kRequiredAssets.
constexpr std::string_view kAssetNames[] = {"brand.json", "logo.svg", "tray.png", "tray.ico",
                                            "tray-template.png"};
constexpr std::string_view kRequiredAssets[] = {"logo.svg", "tray.png", "tray.ico"};

const internal::LoadedAssets& LoadedBrand() {
  // A local static is initialised once even when several threads arrive together. The object is
  // never deleted, so references and views into it hold until the process ends, also while other
  // statics are being destroyed.
  static const internal::LoadedAssets* loaded = [] {
    try {
      return new internal::LoadedAssets(internal::LoadBrand(
          [](std::string_view name) { return Embedded(ks::StrCat("default/", name)); }));
    } catch (const std::exception& e) {  // the program cannot run without its built-in brand
      std::fprintf(stderr, "%s\n", e.what());
      std::exit(1);
    }
  }();
  return *loaded;
}

}  // namespace

// Decoding failures get the prefix "brand file: ", while validation problems are thrown outside
// the try and keep the wording that Validate gave them.
Brand Parse(std::string_view bytes) {
  Brand b;
  try {
    b = Decode(bytes);
  } catch (const std::exception& e) {  // every decoding failure is a bad brand file
    throw InvalidArgument(ks::StrCat("brand file: ", e.what()));
  }
  if (auto problems = b.Validate()) throw InvalidArgument(*problems);
  return b;
}

namespace internal {

// Takes the reader as a parameter, so the loading rules do not depend on where the bytes come
// from. It throws on damage; ending the program is left to LoadedBrand.
LoadedAssets LoadBrand(const AssetReader& read) {
  LoadedAssets out;
  for (std::string_view name : kAssetNames) {
    if (auto bytes = read(name)) out.assets.emplace(std::string(name), *bytes);
  }
  auto json_it = out.assets.find("brand.json");
  // With no brand file an empty text is parsed, which fails as JSON, so a missing file is reported
  // as a damaged brand by the catch below.
  std::string_view json_bytes = json_it == out.assets.end() ? std::string_view() : json_it->second;
  try {
    out.brand = Parse(json_bytes);
  } catch (const std::exception& e) {  // any failure here means the built-in brand is damaged
    throw InvalidArgument(ks::StrCat("the brand built into this program is damaged: ", e.what()));
  }
  for (std::string_view name : kRequiredAssets) {
    if (!out.assets.contains(name)) {
      throw InvalidArgument(ks::StrCat("the brand built into this program has no ", name));
    }
  }
  return out;
}

}  // namespace internal

const Brand& Current() { return LoadedBrand().brand; }

// An unknown name and an absent file both give an empty view, so a caller cannot tell them apart.
std::string_view Asset(std::string_view name) {
  const auto& assets = LoadedBrand().assets;
  auto it = assets.find(name);
  return it == assets.end() ? std::string_view() : it->second;
}

std::string Product() { return Current().product; }
std::string ProductVersioned() { return Current().product_versioned; }
std::string App() { return Current().app_name + ".app"; }

// Does not go through LoadedBrand, so it neither reads the embedded files nor can end the program
// over a damaged brand.
const Brand& DefaultNames() {
  static const Brand* names = [] {
    auto* b = new Brand;
    b->executable = "Kestrane";
    b->bundle_id = std::string(internal::kDefaultBundleId);
    b->package_prefix = "Kestrane3";
    b->file_stem = "kestrane";
    b->data_folder = "Kestrane3";
    b->data_folder_linux = "kestrane-3";
    b->service.name = "Kestrane3";
    b->service.launchd_label = std::string(internal::kDefaultLaunchdLabel);
    b->service.systemd_unit = "kestrane-3";
    return b;
  }();
  return *names;
}

// Compares the id alone; a brand with this id counts as the default whatever its other names are.
bool Brand::IsDefault() const { return id == kDefaultId; }

std::string Brand::SupportLine() const {
  std::vector<std::string> parts;
  // Empty contacts are dropped before joining, so an e-mail and a web address without a phone get
  // one separator between them, and a lone contact gets none.
  for (const std::string* part : {&support.email, &support.phone, &support.url}) {
    if (!part->empty()) parts.push_back(*part);
  }
  return absl::StrJoin(parts, " \xC2\xB7 ");
}

std::string Brand::CSS() const {
  // Must return before the opening comment is added: Public offers the style sheet's path only
  // when this text is not empty.
  if (colours.light.empty() && colours.dark.empty()) return "";
  std::string out = "/* The brand's colours (internal/brand). */\n";
  // A theme with no colours writes no block. A light theme of "--teal" with "#088" gives ":root
  // {", then "  --teal: #088;", then "}".
  auto block = [&out](std::string_view selector, const std::map<std::string, std::string>& theme) {
    if (theme.empty()) return;
    ks::StrAppend(&out, selector, " {\n");
    for (const auto& [token, value] : theme) ks::StrAppend(&out, "  ", token, ": ", value, ";\n");
    out += "}\n";
  };
  block(":root", colours.light);
  // This selector is more specific than the plain ":root", so its colours win when the dark theme
  // is set, and tokens it does not list keep their light value.
  block(":root[data-theme='dark']", colours.dark);
  return out;
}

// The return type is written with its namespace because inside Brand the plain name Public means
// this method.
brand::Public Brand::Public() const {
  brand::Public p;
  p.id = id;
  p.product = product;
  p.product_versioned = product_versioned;
  p.short_name = short_name;
  p.company = company;
  p.website = website;
  p.support = support;
  p.executable = executable;
  // Both paths stay empty unless there is something to serve, and ToJson then leaves their keys
  // out.
  if (logo_in_header) p.logo_url = "/brand/logo.svg";
  if (!CSS().empty()) p.css_url = "/brand/colours.css";
  p.is_default = IsDefault();
  return p;
}

std::string Public::ToJson() const {
  // The ordered type keeps keys as they are inserted, so the order of the statements below is the
  // order of the output.
  nlohmann::ordered_json out;
  out["id"] = id;
  out["product"] = product;
  out["product_versioned"] = product_versioned;
  out["short_name"] = short_name;
  out["company"] = company;
  if (!website.empty()) out["website"] = website;
  // Written even when all three contacts are empty, so the client finds the object and its three
  // keys in every case.
  out["support"] = {{"email", support.email}, {"phone", support.phone}, {"url", support.url}};
  out["executable"] = executable;
  if (!logo_url.empty()) out["logo_url"] = logo_url;
  if (!css_url.empty()) out["css_url"] = css_url;
  out["default"] = is_default;
  return ks::ToJson(out);
}

}  // namespace ks::brand
