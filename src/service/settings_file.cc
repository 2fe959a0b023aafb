// The settings file of an installed service, and reading its command line back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "brand/brand.h"
#include "service/service.h"
#include "settings/settings.h"

namespace ks::service {
namespace {

constexpr std::string_view kDataDirComment = "#KS_DATA_DIR=";

void WriteNewFile(const std::string& path, std::string_view text, int mode) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // Missing folders are made with the usual mode (0755 under the usual umask).
  if (!parent.empty()) std::filesystem::create_directories(parent);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) throw IoError("writing " + path + ": " + std::strerror(errno));
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      throw IoError("writing " + path + ": " + std::strerror(saved));
    }
    written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) throw IoError("writing " + path + ": " + std::strerror(errno));
}

void Append(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (!out) throw IoError("opening " + path + ": " + std::strerror(errno));
  out << text;
  out.flush();
  if (!out) throw IoError("writing " + path + ": " + std::strerror(errno));
}

}  // namespace

std::string DefaultEnvFile(std::string_view program) {
  return (std::filesystem::path(program).parent_path() / brand::Current().SettingsFile()).string();
}

std::string RenderTemplate(std::string_view settings_template, std::string_view data_dir) {
  std::string out;
  bool replaced = false;
  size_t start = 0;
  while (start < settings_template.size()) {
    size_t end = settings_template.find('\n', start);
    end = end == std::string_view::npos ? settings_template.size() : end + 1;
    const std::string_view line = settings_template.substr(start, end - start);
    if (!replaced && TrimSpace(line).starts_with(kDataDirComment)) {
      out.append("KS_DATA_DIR=").append(data_dir).append("\n");
      replaced = true;
    } else {
      out.append(line);
    }
    start = end;
  }
  if (!replaced) out.append("\nKS_DATA_DIR=").append(data_dir).append("\n");
  return out;
}

void PrepareEnvFile(InstallOptions& options, int mode) {
  if (!std::filesystem::exists(options.config)) {
    WriteNewFile(options.config, RenderTemplate(options.settings_template, options.data_dir), mode);
  }
  if (std::optional<std::string> data_dir = settings::FileValue(options.config, "KS_DATA_DIR")) {
    options.data_dir = *data_dir;
  } else {
    Append(options.config,
           "\n# Added by \"service install\": the service's data folder.\nKS_DATA_DIR=" +
               options.data_dir + "\n");
  }
  if (options.edit_settings) options.edit_settings(options.config, options);
}

void MakeDataFolder(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw IoError("making the data folder " + dir + ": " + error.message());
  if (!std::filesystem::is_directory(dir)) {
    throw IoError("making the data folder " + dir + ": it is not a folder");
  }
  if (::chmod(dir.c_str(), 0700) != 0) {
    throw IoError("restricting " + dir + ": " + std::strerror(errno));
  }
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool started = false;
  bool in_quotes = false;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if ((c == ' ' || c == '\t') && !in_quotes) {
      if (started) words.push_back(std::move(word));
      word.clear();
      started = false;
      ++i;
    } else if (c == '\\') {
      size_t run = 0;
      while (i + run < line.size() && line[i + run] == '\\') ++run;
      if (i + run < line.size() && line[i + run] == '"') {
        word.append(run / 2, '\\');
        if (run % 2 == 1) {
          word.push_back('"');
        } else {
          in_quotes = !in_quotes;
        }
        i += run + 1;
      } else {
        word.append(run, '\\');
        i += run;
      }
      started = true;
    } else if (c == '"') {
      in_quotes = !in_quotes;
      started = true;
      ++i;
    } else {
      word.push_back(c);
      started = true;
      ++i;
    }
  }
  if (started) words.push_back(std::move(word));
  return words;
}

void ReadCommandWords(const std::vector<std::string>& words, Installed& out) {
  out.program = words.empty() ? "" : words[0];
  for (size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i] == "-config" || words[i] == "--config") out.config = words[i + 1];
  }
  out.command = words.size() >= 2 && !words[1].starts_with("-") ? words[1] : "";
}

}  // namespace ks::service
