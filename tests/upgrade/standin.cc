// A small stand-in for an installed server program, built once per version the upgrade tests
// need (STANDIN_VERSION), kept free of the product's libraries so that packaging it stays
// quick. `version` prints the product's name and the version; `serve -config <file>` listens on
// the file's KS_LISTEN, answers every request as a healthy application does (the internal
// status with its version too), writes the application's "listening" entry into the log of
// the file's KS_LOG_DIR and runs until it is killed. Built with STANDIN_CRASH it fails at the start
// of `serve` instead. FAKEAPP_MARKER in the environment names a file it writes whenever it runs at
// all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string Setting(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return "";
}

std::string NowText() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  ::gmtime_r(&now.tv_sec, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  return std::string(text) + "." + std::to_string(now.tv_nsec / 1000000 + 1000).substr(1) + "Z";
}

int Listen(const std::string& listen) {
  const size_t colon = listen.rfind(':');
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(listen.substr(colon + 1))));
  ::inet_pton(AF_INET, listen.substr(0, colon).c_str(), &address.sin_addr);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0) {
    std::cout << "fatal: cannot listen on " << listen << std::endl;
    std::exit(1);
  }
  return fd;
}

void Answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = ::read(client, buffer, sizeof buffer);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  // The internal status says the version, as the Manager asks it after a start.
  const std::string body = request.starts_with("GET /api/internal/status")
                               ? std::string(R"({"ok":true,"version":")") + STANDIN_VERSION + "\"}"
                               : std::string(R"({"ok":true})");
  const std::string reply =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  [[maybe_unused]] const ssize_t sent = ::write(client, reply.data(), reply.size());
  ::close(client);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* marker = std::getenv("FAKEAPP_MARKER")) std::ofstream(marker) << "ran\n";
  const std::string word = argc >= 2 ? argv[1] : "";
  if (word == "version") {
    std::cout << STANDIN_PRODUCT << " " << STANDIN_VERSION << "\n";
    return 0;
  }
  if (word != "serve" || argc < 4) {
    std::cout << "usage: version | serve -config <file>\n";
    return 2;
  }
#ifdef STANDIN_CRASH
  std::cout << "fatal: crashing as asked" << std::endl;
  return 3;
#endif
  const std::string config = argv[3];
  const std::string listen = Setting(config, "KS_LISTEN");
  const int server = Listen(listen);
  std::cout << "listening on " << listen << std::endl;
  std::ofstream(Setting(config, "KS_LOG_DIR") + "/" + STANDIN_LOG_FILE, std::ios::app)
      << R"({"time":")" << NowText() << R"(","level":"INFO","msg":"listening","addr":")" << listen
      << R"(","version":")" << STANDIN_VERSION << "\"}\n";
  for (;;) {
    const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) Answer(client);
  }
}
