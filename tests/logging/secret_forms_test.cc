// Every secret form, sent down every route a text takes through the masking
// chain and the audit scrub: none of its secret bytes may come out.
#include "logging/secret_forms.h"

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "logging/handlers.h"
#include "logging/logging.h"
#include "logging/slog/json_handler.h"

namespace ks::logging {
namespace {

using ks::testing::ExpectNoSecret;
using ks::testing::SecretForm;

class TextWriter : public slog::Writer {
 public:
  std::error_code Write(std::string_view line) override {
    std::lock_guard<std::mutex> lock(mu_);
    text_.append(line);
    return {};
  }
  std::string Take() {
    std::lock_guard<std::mutex> lock(mu_);
    return std::exchange(text_, {});
  }

 private:
  std::mutex mu_;
  std::string text_;
};

// Each route a text takes through the masking chain, one at a time, so a
// failure names the route.
TEST(SecretForms, NoneComesThroughAnyRouteOfTheChain) {
  auto writer = std::make_shared<TextWriter>();
  const slog::Logger log(
      MaskingChain(std::make_shared<slog::JsonHandler>(writer, slog::Level::kInfo)));
  const std::vector<std::pair<std::string_view, std::function<void(const std::string&)>>> routes = {
      {"message", [&](const std::string& t) { log.Info(t); }},
      {"text field", [&](const std::string& t) { log.Info("x", {slog::String("detail", t)}); }},
      {"error field", [&](const std::string& t) { log.Info("x", {slog::Err("error", t)}); }},
      {"free text field",
       [&](const std::string& t) { log.Info("x", {slog::String("question", t)}); }},
      {"bound field", [&](const std::string& t) { log.With({slog::String("conn", t)}).Info("x"); }},
      {"grouped field",
       [&](const std::string& t) { log.WithGroup("req").Info("x", {slog::String("q", t)}); }},
      {"structured value",
       [&](const std::string& t) {
         log.Info("x", {slog::Any("cfg", {{"note", t}, {"mail", "jo@ex.org"}})});
       }},
      {"audit forwarding",
       [&](const std::string& t) {
         const nlohmann::json entry =
             ScrubRecord({{"actor", "ann"}, {"action", "source.test"}, {"detail", {{"error", t}}}});
         writer->Write(entry.dump());
       }},
  };
  for (const SecretForm& form : ks::testing::SecretForms()) {
    for (const auto& [route, send] : routes) {
      send(form.text);
      ExpectNoSecret(writer->Take(), form, route);
    }
  }
}

}  // namespace
}  // namespace ks::logging
