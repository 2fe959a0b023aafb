/*
 * Starts throwaway PostgreSQL and MariaDB servers on loopback ports and lets tests run SQL on
 * them. A server lives in its own temporary folder, which its constructor makes and its destructor
 * removes after stopping the process. A constructor returns only once its server is up, and moves
 * to another free port if a start fails over a taken one, three attempts in all. One instance of
 * each kind is started on first request and shared from then on; later requests get the same
 * server or the same failure.
 */
#include "support/db_servers.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <mysql.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/loopback_port.h"

namespace ks::testing {
namespace {

namespace fs = std::filesystem;

// The PostgreSQL tools are called by full path from this one major version's folder, while the
// MariaDB ones are found through PATH.
constexpr const char* kPgBin = "/usr/lib/postgresql/15/bin";
// Bounds the wait for MariaDB only; pg_ctl gets its own 60 seconds on its command line.
constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr int kStartAttempts = 3;

// Wraps a string in single quotes for the shell. A quote inside it closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; throws with its output when it fails.
void Run(const std::string& command, const fs::path& log) {
  // Both output streams go to the log, and each run overwrites it, so the text in the error comes
  // from this command alone.
  const std::string full = command + " >" + Quote(log.string()) + " 2>&1";
  if (std::system(full.c_str()) != 0) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    throw DbServerError("command failed: " + command + "\n" + text.str());
  }
}

// The process id a server folder's pid file names, or 0.
pid_t PidIn(const fs::path& dir) {
  // MariaDB's pid file sits in the folder itself, PostgreSQL's in its data folder with the pid on
  // the first line. If a file is missing or holds no number, the read fails and the next one is
  // tried.
  for (const fs::path& file : {dir / "mysqld.pid", dir / "data" / "postmaster.pid"}) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
  }
  return 0;
}

// Folders of servers that died with their test process (killed by a time limit, say) are
// removed once they are an hour old and their server is gone, so that runs on one machine do
// not fill its disk.
void SweepStaleFolders(const std::string& name) {
  const std::string prefix = "ks-" + name + "-";
  const auto cut = fs::file_time_type::clock::now() - std::chrono::hours(1);
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string file = entry.path().filename().string();
    // When the time cannot be read, last_write_time returns the smallest value, which would pass
    // for very old. Testing ec as well skips such an entry.
    if (file.rfind(prefix, 0) != 0 || entry.last_write_time(ec) > cut || ec) continue;
    // The log files beside the folders share the prefix but are not directories. They have no pid
    // to look up and go by age alone.
    if (entry.is_directory(ec)) {
      const pid_t pid = PidIn(entry.path());
      // Signal 0 delivers nothing and only tests whether the process can be signalled, so the
      // folder of a running server stays.
      if (pid > 0 && ::kill(pid, 0) == 0) continue;
    }
    fs::remove_all(entry.path(), ec);
  }
}

// A fresh folder for one server, removed (best effort) when the server goes.
fs::path MakeFolder(const std::string& name) {
  SweepStaleFolders(name);
  std::string pattern = (fs::temp_directory_path() / ("ks-" + name + "-XXXXXX")).string();
  // mkdtemp creates the folder and replaces the six X in place, so afterwards pattern holds the
  // real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw DbServerError("mkdtemp failed");
  return pattern;
}

class PostgresServer : public DbServer {
 public:
  PostgresServer() : dir_(MakeFolder("pg")) {
    params_ = {
        .port = FreeLoopbackPort(), .user = "postgres", .password = "", .database = "postgres"};
    const fs::path data = dir_ / "data";
    std::string as_user;
    if (::geteuid() == 0) {
      // The server will not run as root: hand the folder to an unprivileged user.
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr) throw DbServerError("no user 'nobody' to run PostgreSQL as");
      fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
      if (::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        throw DbServerError("cannot hand " + dir_.string() + " to nobody");
      }
      as_user = "runuser -u nobody -- ";
    }
    // This log lies beside the folder under the folder's name, so the destructor removes it
    // separately and the sweep finds it by the same prefix.
    const fs::path log = fs::temp_directory_path() / (dir_.filename().string() + ".log");
    // Runs once, ahead of the retries, because the data folder does not depend on the port. Trust
    // authentication asks for no password, which is why params_ carries an empty one.
    Run(as_user + kPgBin + std::string("/initdb -A trust -U postgres -E UTF8 --locale=C -D ") +
            Quote(data.string()),
        log);
    // Another process may take the free port before the server binds it: try a few ports.
    for (int attempt = 1;; ++attempt) {
      try {
        // With -w, pg_ctl returns only when the server is ready or the time is up, so no polling
        // is needed here. Everything after -o must reach the server as one argument, hence the
        // quoting of the whole. The Unix socket goes into the server's own folder, and fsync=off
        // gives up durability after a crash, which a throwaway database does not need.
        Run(as_user + kPgBin + std::string("/pg_ctl -w -t 60 -D ") + Quote(data.string()) + " -l " +
                Quote((dir_ / "server.log").string()) + " -o " +
                Quote("-c listen_addresses=127.0.0.1 -c port=" + std::to_string(params_.port) +
                      " -c unix_socket_directories=" + dir_.string() + " -c fsync=off") +
                " start",
            log);
        break;
      } catch (const DbServerError&) {
        // A failed start uses up an attempt whatever its cause, and the third failure goes to the
        // caller.
        if (attempt == kStartAttempts) throw;
        params_.port = FreeLoopbackPort();
      }
    }
    // Put together here because the destructor no longer has as_user. The fast mode ends open
    // sessions and does not wait for clients to leave.
    stop_ = as_user + kPgBin + "/pg_ctl -w -m fast -D " + Quote(data.string()) + " stop";
  }

  ~PostgresServer() override {
    // Waits for the shutdown, so the folder is removed after the stop command is done. Errors here
    // and below are ignored.
    std::system((stop_ + " >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(fs::temp_directory_path() / (dir_.filename().string() + ".log"), ec);
  }

  const DbParams& params() const override { return params_; }

  void Exec(const std::string& sql) override {
    // Each call has a connection of its own, so session settings and open transactions do not
    // carry over to the next call.
    Conn conn = Connect();
    Result res(PQexec(conn.get(), sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(res.get());
    // A statement without rows and a query with rows end in different states, and both mean
    // success.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      throw DbServerError("postgres: " + std::string(PQresultErrorMessage(res.get())));
    }
  }

  DbFailure Failure(const std::string& sql) override {
    Conn conn = Connect();
    Result res(PQexec(conn.get(), sql.c_str()), &PQclear);
    const ExecStatusType status = PQresultStatus(res.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
      throw DbServerError("postgres: expected a failure of: " + sql);
    }
    auto field = [&](int code) {
      // libpq returns null for a field that the error does not carry, and a string cannot be built
      // from null.
      const char* value = PQresultErrorField(res.get(), code);
      return std::string(value == nullptr ? "" : value);
    };
    return {.severity = field(PG_DIAG_SEVERITY_NONLOCALIZED),
            .code = field(PG_DIAG_SQLSTATE),
            .state = "",
            .message = field(PG_DIAG_MESSAGE_PRIMARY)};
  }

 private:
  using Conn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
  using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

  Conn Connect() {
    const std::string info = "host=127.0.0.1 port=" + std::to_string(params_.port) +
                             " user=postgres dbname=postgres connect_timeout=10";
    Conn conn(PQconnectdb(info.c_str()), &PQfinish);
    // PQconnectdb hands back an object even when connecting fails. It holds the message, and Conn
    // frees it when the throw leaves this method.
    if (PQstatus(conn.get()) != CONNECTION_OK) {
      throw DbServerError("postgres: " + std::string(PQerrorMessage(conn.get())));
    }
    return conn;
  }

  fs::path dir_;
  DbParams params_;
  std::string stop_;
};

class MariaDBServer : public DbServer {
 public:
  MariaDBServer() : dir_(MakeFolder("mariadb")) {
    params_ = {.port = FreeLoopbackPort(), .user = "ks", .password = "ks-test", .database = "test"};
    const fs::path data = dir_ / "data";
    socket_ = (dir_ / "mysqld.sock").string();
    const std::string user = ::geteuid() == 0 ? " --user=root" : "";
    const fs::path log = fs::temp_directory_path() / (dir_.filename().string() + ".log");
    // A private temporary folder: servers set up at the same time otherwise clash over the
    // temporary tables they create in the shared /tmp.
    const fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    const std::string tmpdir = " --tmpdir=" + Quote(tmp.string());
    Run("mariadb-install-db --no-defaults --auth-root-authentication-method=normal "
        "--skip-test-db --datadir=" +
            Quote(data.string()) + tmpdir + user,
        log);
    // Another process may take the free port before the server binds it: try a few ports.
    for (int attempt = 1;; ++attempt) {
      // With --no-defaults the machine's own configuration files are not read, so the options
      // given here decide the paths and the port.
      const std::string start = "mariadbd --no-defaults --datadir=" + Quote(data.string()) +
                                " --port=" + std::to_string(params_.port) +
                                " --bind-address=127.0.0.1 --socket=" + Quote(socket_) + tmpdir +
                                " --pid-file=" + Quote((dir_ / "mysqld.pid").string()) +
                                " --skip-log-bin --innodb-buffer-pool-size=16M --log-error=" +
                                Quote((dir_ / "server.log").string()) + user;
      // The trailing & puts the server in the background, so a zero status only says that the
      // shell launched it. Whether it came up is found out by WaitAndCreateUser.
      if (std::system((start + " >/dev/null 2>&1 &").c_str()) != 0) {
        throw DbServerError("mariadb: could not start: " + start);
      }
      try {
        WaitAndCreateUser();
        return;
      } catch (const DbServerError&) {
        // Unlike the PostgreSQL start, only a port clash is tried again; other failures go to the
        // caller at once.
        if (attempt == kStartAttempts ||
            ServerLog().find("Address already in use") == std::string::npos)
          throw;
        std::error_code ec;
        // The server appends to its log, so an old "Aborting" line would make the next wait give
        // up at its first failed connection.
        fs::remove(dir_ / "server.log", ec);
        params_.port = FreeLoopbackPort();
      }
    }
  }

  ~MariaDBServer() override {
    std::ifstream pid_file(dir_ / "mysqld.pid");
    pid_t pid = 0;
    if (pid_file >> pid && pid > 0) {
      ::kill(pid, SIGTERM);
      // Signal 0 polls until the process has gone, at most 300 times 100 ms, or about 30 seconds,
      // to give the server time to let go of its files before they are removed.
      for (int tries = 0; tries < 300 && ::kill(pid, 0) == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(fs::temp_directory_path() / (dir_.filename().string() + ".log"), ec);
  }

  const DbParams& params() const override { return params_; }

  void Exec(const std::string& sql) override {
    Conn conn = Connect(params_.user, params_.password, "");
    if (mysql_real_query(conn.get(), sql.data(), sql.size()) != 0) {
      throw DbServerError("mariadb: " + std::string(mysql_error(conn.get())));
    }
    // The connection accepts several statements in one text, and mysql_real_query reports only on
    // the first. An error in a later one comes to light here.
    DrainResults(conn.get());
  }

  DbFailure Failure(const std::string& sql) override {
    Conn conn = Connect(params_.user, params_.password, "");
    if (mysql_real_query(conn.get(), sql.data(), sql.size()) == 0) {
      // The first statement was accepted, but fetching its result can still fail. That sets
      // mysql_errno, and the failure is then returned below like any other.
      MYSQL_RES* res = mysql_store_result(conn.get());
      if (res != nullptr) mysql_free_result(res);
      if (mysql_errno(conn.get()) == 0)
        throw DbServerError("mariadb: expected a failure of: " + sql);
    }
    return {.severity = "",
            .code = std::to_string(mysql_errno(conn.get())),
            .state = mysql_sqlstate(conn.get()),
            .message = mysql_error(conn.get())};
  }

 private:
  using Conn = std::unique_ptr<MYSQL, decltype(&mysql_close)>;

  // mysql_next_result returns 0 while another result follows, -1 at the end and a positive number
  // on an error. The loop stops for both of the latter, so mysql_errno decides between them. A
  // null result is normal for a statement without rows.
  static void DrainResults(MYSQL* conn) {
    do {
      MYSQL_RES* res = mysql_store_result(conn);
      if (res != nullptr) mysql_free_result(res);
    } while (mysql_next_result(conn) == 0);
    if (mysql_errno(conn) != 0) throw DbServerError("mariadb: " + std::string(mysql_error(conn)));
  }

  Conn Connect(const std::string& user, const std::string& password, const std::string& socket) {
    Conn conn(mysql_init(nullptr), &mysql_close);
    unsigned int timeout = 10;
    mysql_options(conn.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const bool by_socket = !socket.empty();
    if (mysql_real_connect(conn.get(), by_socket ? nullptr : "127.0.0.1", user.c_str(),
                           password.empty() ? nullptr : password.c_str(),
                           by_socket ? nullptr : params_.database.c_str(),
                           by_socket ? 0 : params_.port, by_socket ? socket.c_str() : nullptr,
                           CLIENT_MULTI_STATEMENTS) == nullptr) {
      throw DbServerError("mariadb: " + std::string(mysql_error(conn.get())));
    }
    return conn;
  }

  // Waits for the socket, then makes the test database and a user that may use it over TCP.
  void WaitAndCreateUser() {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (true) {
      try {
        Conn root = Connect("root", "", socket_);
        const std::string setup =
            "CREATE DATABASE IF NOT EXISTS test; CREATE USER IF NOT EXISTS 'ks'@'%' IDENTIFIED BY "
            "'" +
            params_.password + "'; GRANT ALL ON *.* TO 'ks'@'%' WITH GRANT OPTION;";
        if (mysql_real_query(root.get(), setup.data(), setup.size()) != 0) {
          throw DbServerError("mariadb setup: " + std::string(mysql_error(root.get())));
        }
        DrainResults(root.get());
        return;
      } catch (const DbServerError& e) {
        // A server that gave up ("Aborting") will not come up however long we wait.
        const std::string log = ServerLog();
        // Failed connections are expected while the server comes up and lead to another try after
        // 200 ms. The prefix "mariadb setup" marks a setup text that a running server refused, so
        // waiting longer would not help.
        if (std::string(e.what()).starts_with("mariadb setup") ||
            log.find("[ERROR] Aborting") != std::string::npos ||
            std::chrono::steady_clock::now() > deadline) {
          throw DbServerError(std::string(e.what()) + "\nserver log:\n" + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
  }

  // A log that does not exist yet gives an empty string, in which the searches above find nothing.
  std::string ServerLog() const {
    std::ifstream in(dir_ / "server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string socket_;
  DbParams params_;
};

template <class Server>
DbServer& Shared() {
  // Started once; a failed start is remembered so that every asking test fails with it.
  static std::mutex mu;
  // Each server type has its own set of these statics, so the two kinds start independently of
  // each other. The lock is held during the start, which makes callers that arrive meanwhile wait
  // for that one server. At normal process exit the pointer is destroyed, and that stops the
  // server.
  static std::unique_ptr<Server> server;
  static std::string failure;
  std::lock_guard lock(mu);
  if (!server && failure.empty()) {
    try {
      server = std::make_unique<Server>();
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (!server) throw DbServerError(failure);
  return *server;
}

}  // namespace

DbServer& Postgres() { return Shared<PostgresServer>(); }
DbServer& MariaDB() { return Shared<MariaDBServer>(); }

}  // namespace ks::testing
