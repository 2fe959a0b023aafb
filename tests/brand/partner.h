// A valid partner brand for the brand tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace ks::brand {

// Supplies one complete partner brand as JSON that the brand tests dump and parse into a Brand.
// Its name fields mostly differ in spelling or case ("AcmeAnswers", "acme-answers", "acme"), so a
// replacement taken from the wrong field usually shows up as a wrong string. Each call parses the
// text again, so a caller may change its copy freely.
inline nlohmann::json PartnerJson() {
  return nlohmann::json::parse(R"({
    "id": "acme",
    "product": "Acme Answers",
    "product_versioned": "Acme Answers 3",
    "short_name": "Acme",
    "company": "Acme Data Ltd",
    "website": "https://acme.example",
    "support": {"email": "help@acme.example", "phone": "+1 555 0100", "url": "https://acme.example/help"},
    "executable": "AcmeAnswers",
    "app_name": "Acme Answers 3",
    "bundle_id": "com.acme.answers",
    "package_prefix": "AcmeAnswers3",
    "file_prefix": "acme",
    "file_stem": "acme-answers",
    "backup_prefix": "acme-backup-",
    "data_folder": "AcmeAnswers3",
    "data_folder_linux": "acme-answers-3",
    "service": {
      "name": "AcmeAnswers3",
      "display_name": "Acme Answers 3",
      "description": "Answers from your data.",
      "launchd_label": "com.acme.answers.server",
      "systemd_unit": "acme-answers-3",
      "unix_user": "acme",
      "linux_config_dir": "/etc/acme-answers-3"
    },
    "logo_in_header": true
  })");
}

}  // namespace ks::brand
