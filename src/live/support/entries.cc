#include "live/support/entries.h"

#include <string>

namespace ks::live::support {
namespace {

const std::string kStandard =
    "Safety tests on the local test bed (Docker, the vendor's own image), before every release.";
const std::string kSameEngine = "The same database engine and protocol as the tested versions.";

void Postgres(Engine& e) {
  e.deployments = {
      {"self", "Self-managed PostgreSQL (Linux, Windows, containers, VMs)", "tested", kStandard, "",
       ""},
      {"standby", "Hot standby (physical streaming replica)", "expected",
       "Recognised with pg_is_in_recovery() and reported as a standby; the test bed has no "
       "standby yet.",
       "The recommended place to point Kestrane: a long query there cannot slow the primary. If "
       "queries are cancelled with “conflict with recovery”, ask whoever manages the database "
       "about hot_standby_feedback or max_standby_streaming_delay.",
       "pg_is_in_recovery() is true"},
      {"rds", "Amazon RDS for PostgreSQL", "expected", kSameEngine + " Not yet tested on RDS.",
       "Use the instance endpoint (or a read replica's endpoint) as the host and a database "
       "password login.",
       "the rds_superuser role exists"},
      {"aurora", "Amazon Aurora PostgreSQL", "expected", kSameEngine + " Not yet tested on Aurora.",
       "Use the cluster's reader endpoint as the host, so questions go to a replica.",
       "the aurora_version() function exists"},
      {"azure", "Azure Database for PostgreSQL — Flexible Server", "expected",
       kSameEngine + " Not yet tested on Azure.",
       "Azure requires TLS: add sslmode=require (or verify-full with the CA file) to the driver "
       "parameters. Use a database password login.",
       "the azure.extensions setting exists"},
      {"cloudsql", "Google Cloud SQL for PostgreSQL", "expected",
       kSameEngine + " Not yet tested on Cloud SQL.",
       "Connect to the instance's IP address (or through the Cloud SQL Auth Proxy running beside "
       "Kestrane) with a database password login.",
       "the cloudsqlsuperuser role exists"},
      {"forks",
       "PostgreSQL-compatible products: Amazon Redshift, Greenplum, CockroachDB, YugabyteDB and "
       "others",
       "unsupported",
       "They speak PostgreSQL's protocol but differ in the catalog, the query planner and "
       "read-only transactions, which the safety checks depend on. Not tested.",
       "Not supported. Point Kestrane at a real PostgreSQL copy of the data, or ask support.",
       "version() names the product"},
  };
  e.sign_ins = {
      {"password", "Database login with a password (SCRAM-SHA-256 or md5)", "tested", kStandard, "",
       ""},
      {"client-cert", "Client certificate (sslcert and sslkey driver parameters)", "expected",
       "Passed to the PostgreSQL driver unchanged; not tested.",
       "The files must be readable by the account Kestrane runs as.", ""},
      {"iam", "AWS IAM or Microsoft Entra ID access tokens", "unsupported",
       "A connection keeps a fixed password; these tokens expire after 15 to 60 minutes and "
       "Kestrane does not renew them.",
       "Create a database login with a password for Kestrane.", ""},
  };
  e.encryption = {
      {"prefer",
       "TLS when the server offers it, certificate not checked (sslmode=prefer, the default)",
       "expected",
       "The driver's standard behaviour; the test bed's servers do not offer TLS, so only the "
       "unencrypted fallback is tested.",
       "Set sslmode=require to refuse an unencrypted connection, or verify-full to also check the "
       "certificate.",
       "pg_stat_ssl for this session"},
      {"verify",
       "TLS with the server's certificate checked (sslmode=verify-full, sslrootcert=<CA file>)",
       "expected", "The driver's standard option; not tested.", "", ""},
      {"none", "No TLS (the server does not offer it)", "tested_warning", kStandard,
       "Works, but anyone on the network path could read the traffic. Ask whoever manages the "
       "database to turn on ssl, then set sslmode=require.",
       ""},
  };
  e.scripts = {{"login", "Read-only login (PostgreSQL)", "",
                "CREATE ROLE ${user} LOGIN PASSWORD '…';\n"
                "GRANT CONNECT ON DATABASE ${db} TO ${user};\n"
                "GRANT USAGE ON SCHEMA ${schema} TO ${user};\n"
                "GRANT SELECT ON ALL TABLES IN SCHEMA ${schema} TO ${user};\n"
                "-- app_owner = the role that creates the tables; without FOR ROLE this\n"
                "-- covers only tables created by whoever runs it, so new tables stay unreadable\n"
                "ALTER DEFAULT PRIVILEGES FOR ROLE app_owner IN SCHEMA ${schema} GRANT SELECT ON "
                "TABLES TO ${user};"}};
  e.dba_steps = {
      "Create the login role and grant CONNECT, USAGE and SELECT as in the script — nothing "
      "else.",
      "ALTER DEFAULT PRIVILEGES FOR ROLE <the tables' owner>, so tables created later are "
      "readable too.",
      "Allow Kestrane's address in pg_hba.conf (hostssl … scram-sha-256) and reload.",
      "On PostgreSQL 14: REVOKE CREATE ON SCHEMA public FROM PUBLIC (15 and later do this "
      "already).",
  };
}

void MySQL(Engine& e) {
  const std::string replica_advice = "The recommended place to point Kestrane.";
  const std::string rds = kSameEngine + " Not yet tested on RDS.";
  const std::string rds_advice = "Use the endpoint of a read replica where there is one.";
  e.deployments = {
      {"self-mysql", "Self-managed MySQL", "tested", kStandard, "", ""},
      {"self-mariadb", "Self-managed MariaDB", "tested", kStandard, "", ""},
      {"replica-mariadb", "MariaDB asynchronous replica", "tested",
       "Detection tested on MariaDB 11.8.", replica_advice,
       "a running replication thread (Slaves_running), or read_only"},
      {"replica-mysql", "MySQL replica", "expected",
       "Recognised from an active replication channel or read_only; the test bed has no MySQL "
       "replica yet.",
       replica_advice, "an active replication channel, or read_only / super_read_only"},
      {"galera", "MariaDB Galera Cluster node", "tested_warning",
       "Tested on a single-node cluster.",
       "Every Galera node accepts writes, so a node is not a read replica: a long query competes "
       "with the application's writes there. Point the connection at an asynchronous replica of "
       "the cluster, or a node kept out of the application's load balancer.",
       "wsrep_on"},
      {"aurora-mysql", "Amazon Aurora MySQL", "expected",
       kSameEngine + " Not yet tested on Aurora.", "Use the cluster's reader endpoint as the host.",
       "the aurora_version variable"},
      {"rds-mysql", "Amazon RDS for MySQL", "expected", rds, rds_advice,
       "the server's basedir is under /rdsdbbin"},
      {"rds-mariadb", "Amazon RDS for MariaDB", "expected", rds, rds_advice,
       "the server's basedir is under /rdsdbbin"},
      {"azure-mysql", "Azure Database for MySQL — Flexible Server", "expected",
       kSameEngine + " Not yet tested on Azure.",
       "Azure requires TLS: the default tls=preferred encrypts; set tls=true to also check the "
       "certificate.",
       ""},
      {"percona", "Percona Server for MySQL", "expected", kSameEngine + " Not yet tested.", "",
       "version_comment names Percona"},
  };
  e.sign_ins = {
      {"password",
       "Password login (caching_sha2_password, mysql_native_password, MariaDB's normal password)",
       "tested", kStandard, "", ""},
      {"ed25519", "MariaDB ed25519 authentication", "expected",
       "Supported by the driver; not in the test bed.", "", ""},
      {"parsec", "MariaDB parsec authentication (11.6 and later)", "unsupported",
       "The driver cannot sign in with it.", "Create the login with a normal password or ed25519.",
       ""},
      {"iam", "AWS IAM or Microsoft Entra ID access tokens", "unsupported",
       "A connection keeps a fixed password; these tokens expire and Kestrane does not renew "
       "them.",
       "Create a login with a password for Kestrane.", ""},
  };
  e.encryption = {
      {"preferred",
       "TLS when the server offers it, certificate not checked (tls=preferred, the default)",
       "tested",
       "MySQL 8.4 and 9.7 on the local test bed offer TLS with their own certificate, and the "
       "default encrypts. MariaDB 11.4 and later offer TLS by default with a self-signed "
       "certificate: tls=preferred encrypts without checking it.",
       "Set tls=true to also check the certificate (it must be issued by a CA this machine "
       "trusts).",
       "the session's Ssl_cipher"},
      {"verify", "TLS with the certificate checked (tls=true)", "expected",
       "The driver's standard option; not tested with a CA-issued certificate. A self-signed "
       "certificate (MariaDB's default) fails the check.",
       "Needs a certificate issued by a CA this machine trusts.", ""},
      {"none", "No TLS (the server does not offer it, or tls=false)", "tested_warning", kStandard,
       "Works, but anyone on the network path could read the traffic. Ask whoever manages the "
       "database to enable TLS on the server.",
       ""},
  };
  e.features = {
      {"public-grants", "MariaDB grants TO PUBLIC (10.11 and later) are checked as the login's own",
       "tested",
       "Tested on MariaDB 11.8 on the local test bed before every release, and on 10.11 and 11.4 "
       "on Kestrane's own MariaDB test bed (8 Oct 2026).",
       "", ""},
      {"roles", "Roles the login holds count even when they are not its default role", "tested",
       "Tested on MariaDB 10.5, 10.11, 11.4 and 11.8.", "", ""},
  };
  e.scripts = {{"login", "Read-only login (MySQL and MariaDB)", "",
                "CREATE USER '${user}'@'%' IDENTIFIED BY '…';   -- better: '%' = the address of "
                "the Kestrane server\n"
                "GRANT SELECT ON ${schema}.* TO '${user}'@'%';\n"
                "GRANT SHOW VIEW ON ${schema}.* TO '${user}'@'%';   -- only if the schema has "
                "views\n"
                "-- MariaDB 10.11+: anything granted TO PUBLIC applies to this login too\n"
                "SHOW GRANTS FOR PUBLIC;"}};
  e.dba_steps = {
      "Create the login from Kestrane's address only, and grant SELECT (and SHOW VIEW) on the "
      "schemas — nothing else.",
      "On MariaDB 10.11 and later, run SHOW GRANTS FOR PUBLIC: a write privilege there makes "
      "every login, this one included, able to write.",
      "Do not create it with the parsec authentication plugin (MariaDB 11.6+).",
  };
}

}  // namespace

void AddEntries(Engine& engine) {
  if (engine.engine == "postgres") Postgres(engine);
  if (engine.engine == "mysql") MySQL(engine);
}

}  // namespace ks::live::support
