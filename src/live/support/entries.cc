/*
 * Holds the support information for four database engines: where the database may run, how to sign
 * in, how traffic is encrypted, and the scripts and steps for setting up a login. AddEntries picks
 * one function by the engine's name, and that function assigns whole lists on the object it is
 * given. Most of the content is rows of strings whose meaning depends on position, so the order
 * within a row matters as much as the words. The code only stores this text and connects to
 * nothing.
 */
#include "live/support/entries.h"

#include <string>

namespace ks::live::support {
namespace {

// Given as the evidence in rows of all four engines, so a change here changes what each of them
// claims. As a string object it may need building at program start, so AddEntries must not be
// called while static objects of another source file are being initialised.
const std::string kStandard =
    "Safety tests on the local test bed (Docker, the vendor's own image), before every release.";
// Says nothing about testing on its own; each use appends a sentence naming what has not been
// tested. It has to be a string object for that, since + does not join two literals.
const std::string kSameEngine = "The same database engine and protocol as the tested versions.";

// Rows hold, in order: a key, a label, a status, the grounds for that status, advice, and the sign
// by which the case is recognised. Empty strings keep the places of parts that do not apply. The
// status is plain text, so a misspelt one still compiles. This function does not set connect_with
// or features.
void Postgres(Engine& e) {
  // The status sets what the fourth string must explain: an expected row says which testing is
  // missing, an unsupported one why it is ruled out. On the standby row, a query is cancelled when
  // replayed changes would remove rows it still needs, which is what the two server settings named
  // there influence.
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
  // Access tokens are ruled out because the connection stores one fixed password: a token would
  // work at first, and new connections would be refused once it had run out.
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
  // The first and last rows can come from the same setting. With sslmode=prefer the driver falls
  // back to an unencrypted connection when the server offers no TLS, so only require or stricter
  // guarantees encryption. Of these modes, verify-full is the one that also compares the host name
  // with the certificate.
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
  // A script row holds a key, a title, a note on when to use it and the SQL. The ${...} marks are
  // stored as they stand, while app_owner must be replaced by the reader. Adjacent literals are
  // joined without a break, so each SQL line needs its own \n. USAGE on the schema is needed
  // besides SELECT, or the tables cannot be reached.
  e.scripts = {{"login", "Read-only login (PostgreSQL)", "",
                "CREATE ROLE ${user} LOGIN PASSWORD '…';\n"
                "GRANT CONNECT ON DATABASE ${db} TO ${user};\n"
                "GRANT USAGE ON SCHEMA ${schema} TO ${user};\n"
                "GRANT SELECT ON ALL TABLES IN SCHEMA ${schema} TO ${user};\n"
                "-- app_owner = the role that creates the tables; without FOR ROLE this\n"
                "-- covers only tables created by whoever runs it, so new tables stay unreadable\n"
                "ALTER DEFAULT PRIVILEGES FOR ROLE app_owner IN SCHEMA ${schema} GRANT SELECT ON "
                "TABLES TO ${user};"}};
  // Plain sentences without a status. A hostssl line matches TLS connections only, so a connection
  // that fell back to plain text is not admitted by it. Revoking CREATE from PUBLIC matters before
  // version 15 because each role, including a read-only one, could otherwise create tables in the
  // public schema.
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

// Serves MySQL and MariaDB under one engine name, so rows that hold for only one of them say so in
// their label. It sets features but not connect_with.
void MySQL(Engine& e) {
  // This string and the two after it are each shared by a MySQL row and its MariaDB twin, so an
  // edit reaches both.
  const std::string replica_advice = "The recommended place to point Kestrane.";
  const std::string rds = kSameEngine + " Not yet tested on RDS.";
  const std::string rds_advice = "Use the endpoint of a read replica where there is one.";
  // The two RDS rows have the same sign, the basedir, so it tells RDS from other hosts but not
  // MySQL from MariaDB. A replica can be recognised by read_only alone, without a replication
  // thread. A Galera node accepts writes, which is why it has a row of its own with a warning.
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
  // The authentication plugin belongs to the login on the server, not to the connection's
  // settings. That is why the way out of parsec is to create the login differently and not to
  // change a parameter here.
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
  // A self-signed certificate passes under tls=preferred and fails under tls=true. Moving a
  // MariaDB server with its default certificate to the stricter setting therefore stops the
  // connection until a certificate from a trusted CA is installed.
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
  // Both rows concern rights that do not show in the login's direct grants. A login granted only
  // SELECT can still write if PUBLIC holds INSERT, or if it can switch to a role that does.
  e.features = {
      {"public-grants", "MariaDB grants TO PUBLIC (10.11 and later) are checked as the login's own",
       "tested",
       "Tested on MariaDB 11.8 on the local test bed before every release, and on 10.11 and 11.4 "
       "on Kestrane's own MariaDB test bed (8 Oct 2026).",
       "", ""},
      {"roles", "Roles the login holds count even when they are not its default role", "tested",
       "Tested on MariaDB 10.5, 10.11, 11.4 and 11.8.", "", ""},
  };
  // In MySQL the host is part of the account name. If '%' is narrowed in CREATE USER, both GRANT
  // lines must carry the same host, or they name a different account. A grant on ${schema}.* also
  // covers tables created later, so nothing like PostgreSQL's default privileges is needed. SHOW
  // VIEW lets the login run EXPLAIN on queries over views.
  e.scripts = {{"login", "Read-only login (MySQL and MariaDB)", "",
                "CREATE USER '${user}'@'%' IDENTIFIED BY '…';   -- better: '%' = the address of "
                "the Kestrane server\n"
                "GRANT SELECT ON ${schema}.* TO '${user}'@'%';\n"
                "GRANT SHOW VIEW ON ${schema}.* TO '${user}'@'%';   -- only if the schema has "
                "views\n"
                "-- MariaDB 10.11+: anything granted TO PUBLIC applies to this login too\n"
                "SHOW GRANTS FOR PUBLIC;"}};
  // The last step goes with the parsec row under sign_ins; if the driver learns that plugin, both
  // need changing.
  e.dba_steps = {
      "Create the login from Kestrane's address only, and grant SELECT (and SHOW VIEW) on the "
      "schemas — nothing else.",
      "On MariaDB 10.11 and later, run SHOW GRANTS FOR PUBLIC: a write privilege there makes "
      "every login, this one included, able to write.",
      "Do not create it with the parsec authentication plugin (MariaDB 11.6+).",
  };
}

// Sets the same five lists as Postgres. Sign-in takes up the most rows here, because SQL logins,
// Windows accounts and Entra identities each have their own requirements.
void MSSQL(Engine& e) {
  // Used by three of the four Entra rows. The browser sign-in row spells out its own wording, so a
  // change here has to be repeated there.
  const std::string not_tenant =
      "Implemented with Microsoft's Azure identity library; not tested (no Entra tenant).";
  // ApplicationIntent=ReadOnly is a request: without read-only routing the same listener leads to
  // the primary. The two availability group rows therefore share a sign, and the function's answer
  // tells them apart. In the Azure row the neighbouring literals are joined before + is applied,
  // so one + is enough for all the lines.
  e.deployments = {
      {"self", "SQL Server on Windows or Linux (on premises or in a VM), any edition", "tested",
       "Linux containers 2017 to 2025 on the local test bed; SQL Server 2022 Express on a real "
       "Windows machine (last 30 Sep 2026).",
       "", ""},
      {"ag-secondary", "Always On availability group — readable secondary through the listener",
       "expected",
       "Kestrane sets ApplicationIntent=ReadOnly, which read-only routing sends to a secondary, "
       "and says whether it reached the primary or a secondary; the test bed has no availability "
       "group.",
       "Connect to the listener. If the test says it reached the PRIMARY, ask whoever manages "
       "the database to configure read-only routing.",
       "sys.fn_hadr_is_primary_replica, and the database opened read-only"},
      {"ag-primary", "Availability group — primary replica", "tested_warning",
       "Works like a standalone server.",
       "Queries run on the primary. Ask whoever manages the database to configure read-only "
       "routing on the listener so ApplicationIntent=ReadOnly reaches a secondary.",
       "sys.fn_hadr_is_primary_replica"},
      {"azure-sqldb", "Azure SQL Database", "expected",
       kSameEngine +
           " Not yet tested (no Azure tenant in the test bed). Open risk: some of the privilege "
           "check's server-level queries may behave differently there — if they do, Test "
           "connection refuses the login, which is safe.",
       "Host: yourserver.database.windows.net; sign in with Microsoft Entra ID or a SQL login; "
       "the database's own name. Tell support what the test says.",
       "EngineEdition 5"},
      {"azure-mi", "Azure SQL Managed Instance", "expected",
       kSameEngine + " Not yet tested (no Azure tenant in the test bed).",
       "Host: the instance's host name; port 1433 (or 3342 for the public endpoint).",
       "EngineEdition 8"},
      {"rds", "Amazon RDS for SQL Server", "expected", kSameEngine + " Not yet tested on RDS.",
       "Use the instance endpoint and a SQL Server login.", ""},
  };
  // The plain Windows row signs in as the account the process runs under, so its meaning changes
  // between desktop and service; Local System would appear on the network as the machine itself.
  // For Kerberos the client builds the SPN from Host, so an IP address or a short alias may not
  // match the registered name. The double backslashes print as one.
  e.sign_ins = {
      {"sql", "SQL Server login (user name and password)", "tested",
       "SQL Server 2017 to 2025, Linux containers.",
       "Many company servers accept Windows sign-in only (“Windows Authentication mode”); then "
       "choose a Windows option.",
       ""},
      {"windows", "This computer's Windows sign-in (SSPI; Kestrane on Windows only)", "tested",
       "SQL Server 2022 Express on a real Windows machine (last 30 Sep 2026), including from "
       "Kestrane running as a Windows service.",
       "On the desktop it is the person's own account; as a service it is the service's account "
       "— use a dedicated domain account or a gMSA, not Local System.",
       ""},
      {"windows-password", "Windows account and password (DOMAIN\\user)", "tested",
       "SQL Server 2022 Express on a real Windows machine (last 30 Sep 2026): Negotiate from "
       "Windows, and the NTLM that macOS and Linux use (driven from a Windows client).",
       "From macOS and Linux this is NTLM, which many domains switch off (error 18452): then use "
       "Kerberos.",
       ""},
      {"windows-group", "Windows group logins (CREATE LOGIN [DOMAIN\\group] FROM WINDOWS)",
       "tested",
       "SQL Server 2022 Express on a real Windows machine (last 30 Sep 2026): the rights the "
       "account has through every group are read and judged.",
       "", ""},
      {"kerberos", "Kerberos from macOS or Linux (kinit ticket, keytab or password)", "expected",
       "Implemented with the driver's Kerberos provider; not tested (no domain in the test bed).",
       "Needs the server's full DNS name as Host, the SPN MSSQLSvc/host:port registered (setspn "
       "-L), and a krb5.conf. Tickets expire, typically after 10 hours.",
       ""},
      {"entra-interactive", "Microsoft Entra ID — sign in in the browser (desktop edition only)",
       "expected",
       "Implemented with Microsoft's Azure identity library; not tested (no Entra tenant in the "
       "test bed).",
       "Works with multifactor sign-in. The browser sign-in comes back after every restart of "
       "Kestrane.",
       ""},
      {"entra-service-principal",
       "Microsoft Entra ID — service principal (client secret or certificate)", "expected",
       not_tenant, "Client secrets expire: note the date and replace it before then.", ""},
      {"entra-managed-identity",
       "Microsoft Entra ID — managed identity (Kestrane running in Azure)", "expected", not_tenant,
       "Works only on an Azure VM, App Service or container that has the identity.", ""},
      {"entra-password", "Microsoft Entra ID — user name and password", "expected", not_tenant,
       "Fails where the tenant requires multifactor sign-in (most do, for people), and Microsoft "
       "is retiring it: prefer browser sign-in on the desktop or a service principal on a "
       "server.",
       ""},
  };
  // Two settings combine here: encrypt decides whether traffic is encrypted,
  // TrustServerCertificate whether the certificate goes unchecked. The rows that check it are only
  // expected, since the test bed has a self-signed certificate, and the two tested rows carry
  // warnings.
  e.encryption = {
      {"verified", "Encrypted, certificate checked (encrypt=true, TrustServerCertificate=false)",
       "expected", "The driver's standard behaviour; not tested with a CA-issued certificate.", "",
       "CONNECTIONPROPERTY('encrypt_option')"},
      {"strict", "TDS 8 strict encryption (encrypt=strict; SQL Server 2022 and Azure)", "expected",
       "The driver's standard option; not tested.", "", ""},
      {"trusted", "Encrypted, certificate not checked (encrypt=true, TrustServerCertificate=true)",
       "tested_warning", "SQL Server 2022 on the local test bed (its self-signed certificate).",
       "Encrypted, but anyone who can impersonate the server could read the traffic. Install a "
       "CA-issued certificate on the server and set TrustServerCertificate=false.",
       ""},
      {"off", "Only the sign-in encrypted (encrypt not set, false or disable)", "tested_warning",
       kStandard + " (the test bed connects this way).",
       "Queries and results cross the network unencrypted. Set encrypt=true.", ""},
  };
  // Shared by the three scripts below, which must have created the user first and be in the right
  // database, since these grants act on the current one. The text ends inside an SQL comment with
  // no line break, so whatever is appended must begin with \n or it becomes part of that comment.
  const std::string grants =
      "GRANT SELECT ON SCHEMA::${schema} TO [${user}];\n"
      "GRANT SHOWPLAN TO [${user}];  -- required: every query is compiled first (nothing runs) "
      "and checked";
  // With several scripts to choose from, the third string says which sign-in each is for; the
  // other engines have one script and leave it empty. A login belongs to the server and a user to
  // a database, hence CREATE LOGIN, then USE, then CREATE USER. The Entra script creates the user
  // directly in the database and has no login step. Square brackets allow the backslash in a
  // Windows name.
  e.scripts = {
      {"sql", "SQL Server login", "Sign-in: SQL Server login",
       "CREATE LOGIN [${user}] WITH PASSWORD = '…';\nUSE ${db};\nCREATE USER [${user}] FOR "
       "LOGIN [${user}];\n" +
           grants},
      {"windows", "Windows account or group", "Sign-in: Windows (any of the three) or Kerberos",
       "CREATE LOGIN [${user}] FROM WINDOWS;   -- or a Windows group: [DOMAIN\\KSO-Readers]\n"
       "USE ${db};\nCREATE USER [${user}] FOR LOGIN [${user}];\n" +
           grants +
           "\n-- A group login gives the rights of EVERY group the account is in: Test "
           "connection checks them all."},
      {"entra", "Microsoft Entra ID user, application or managed identity",
       "Sign-in: Microsoft Entra ID",
       "-- The server (or Managed Instance) needs a Microsoft Entra admin; run this as that "
       "admin,\n-- connected to the database ${db} itself (Azure SQL Database does not support "
       "USE).\nCREATE USER [${user}] FROM EXTERNAL PROVIDER;\n" +
           grants +
           "\n-- For many people: a Microsoft Entra group instead — CREATE USER [KSO Readers] "
           "FROM EXTERNAL PROVIDER;"},
  };
  // Each database user belongs to public, so an EXECUTE right granted there reaches the new login
  // even though no script grants it.
  e.dba_steps = {
      "Create the login (SQL, Windows or Microsoft Entra) and a user for it in the database.",
      "GRANT SELECT ON SCHEMA::… for each schema, and GRANT SHOWPLAN (required: every query is "
      "compiled and checked before it runs).",
      "Check that public has no EXECUTE on procedures, and that the login is in no role that "
      "writes.",
      "For Kerberos: register the SPN MSSQLSvc/host:port for the SQL Server service account "
      "(setspn -L shows it).",
  };
}

// Fills all the lists, including connect_with, which the other three functions leave as they were.
void Oracle(Engine& e) {
  // Used by the Data Guard row. The read-only PDB row has its own wording of the same limit, so
  // the two should be kept in step.
  const std::string read_only_cost =
      "The recommended place to point Kestrane. The cost check is skipped on a read-only "
      "database; the time limit still applies.";
  // Rows can overlap: a Free database reached through its service name fits both "pdb" and "free".
  // Reading OPEN_MODE takes a privilege that the login may lack, which is what the optional grant
  // at the end of the script is for.
  e.deployments = {
      {"pdb", "Pluggable database (PDB) of a container database, reached by its service name",
       "tested", kStandard + " Also on 21c XE.", "", "CON_NAME and CDB_NAME"},
      {"cdb-root", "The container root (CDB$ROOT)", "unsupported",
       "Refused: no application tables live there. When the login can see them, the refusal "
       "lists the PDBs' service names.",
       "Connect with the pluggable database's service name.", "CON_NAME is CDB$ROOT"},
      {"readonly-pdb", "A PDB or database open read-only", "tested", "Tested on 21c XE.",
       "The cost check is skipped there (EXPLAIN PLAN cannot write its plan); the time limit "
       "still applies.",
       "V$DATABASE.OPEN_MODE, when the login may read it"},
      {"non-cdb", "Non-container (non-CDB) database (19c)", "expected",
       "The same SQL as a PDB; not tested (21c and later have no non-CDB).", "",
       "CDB_NAME is empty"},
      {"adg", "Active Data Guard physical standby", "expected",
       "Recognised from DATABASE_ROLE and reported as a standby; the test bed has no standby.",
       read_only_cost, "SYS_CONTEXT('USERENV','DATABASE_ROLE')"},
      {"rac", "Real Application Clusters (RAC)", "expected",
       "Standard Oracle Net; not tested (no cluster in the test bed).",
       "Connect with the SCAN name and a service, not one node's address.",
       "more than one row in V$ACTIVE_INSTANCES"},
      {"autonomous", "Oracle Autonomous Database", "expected",
       "Wallet upload, tnsnames aliases and TCPS are tested against local databases; not tested "
       "on a real Autonomous Database.",
       "Upload the wallet .zip, enter an alias from it such as mydb_high as the service name, "
       "and leave Host blank.",
       "SYS_CONTEXT('USERENV','CLOUD_SERVICE')"},
      {"free", "Oracle Database Free / Express Edition", "tested", kStandard,
       "Resource-limited, meant for development.", ""},
  };
  // These rows describe how the address is written, not where the database runs. The SID form is
  // tested and yet ends in a refusal on a multitenant database, because it reaches the root, which
  // the deployments list as unsupported.
  e.connect_with = {
      {"service", "Service name (the PDB's)", "tested", kStandard, "", ""},
      {"sid", "SID", "tested", kStandard,
       "A SID always reaches the root of a multitenant database, and is then refused: use the "
       "PDB's service name.",
       ""},
      {"ezconnect", "EZConnect string (host:port/service, tcps://…)", "tested", kStandard, "", ""},
      {"descriptor", "Connect descriptor ((DESCRIPTION=…))", "tested", kStandard, "", ""},
      {"tnsnames", "A tnsnames.ora entry pasted whole", "tested", kStandard, "", ""},
      {"jdbc", "JDBC URL (jdbc:oracle:thin:@…)", "tested", kStandard, "", ""},
      {"wallet-alias", "An alias from an uploaded wallet's tnsnames.ora", "tested", kStandard, "",
       ""},
  };
  // A proxy session runs with the rights of the target login, so that is the one that has to be
  // read-only. Statuses hold for one engine only: Kerberos is unsupported here but expected for
  // SQL Server.
  e.sign_ins = {
      {"password", "Database user and password", "tested", kStandard, "", ""},
      {"proxy", "Proxy user (PROXY CLIENT NAME driver parameter)", "tested", kStandard,
       "The privileges checked are the target login's.", ""},
      {"external", "Kerberos, RADIUS or operating-system (external) authentication", "unsupported",
       "Not offered by Kestrane.", "Create a database user with a password.", ""},
  };
  // The sign for both TLS rows that check the certificate. The unchecked row leaves its sign
  // empty, since the session's protocol shows that TLS is in use but not whether the certificate
  // was verified.
  const std::string tcps = "SYS_CONTEXT('USERENV','NETWORK_PROTOCOL') is tcps";
  // Native encryption is negotiated on an ordinary listener and is separate from TLS. A server set
  // to ACCEPTED encrypts only if the client asks, so a driver without the feature still connects;
  // REQUESTED and REQUIRED are the settings the row rules out.
  e.encryption = {
      {"tcps-wallet", "TLS (TCPS) with a wallet, including mutual TLS", "tested", kStandard, "",
       tcps},
      {"tcps", "TLS (TCPS) without a wallet (the CA certificate, or one this machine trusts)",
       "tested", kStandard, "", tcps},
      {"tcps-noverify", "TLS (TCPS) with the certificate not checked (SSL VERIFY=false)",
       "tested_warning", kStandard,
       "Anyone who can impersonate the server could read the traffic: upload the wallet or the "
       "CA certificate instead.",
       ""},
      {"nne", "Oracle Native Network Encryption (SQLNET.ENCRYPTION_SERVER = REQUESTED or REQUIRED)",
       "unsupported",
       "A limitation of the driver: the server ends the login and Kestrane sees only EOF.",
       "Ask whoever manages the database for a TCPS (TLS) listener. The server's default, "
       "ACCEPTED, is fine.",
       ""},
      {"none", "Unencrypted TCP", "tested_warning", kStandard,
       "Works, but anyone on the network path could read the traffic: ask whoever manages the "
       "database for a TCPS (TLS) listener.",
       ""},
  };
  // The session rule with numbers: the default of 3 stands for 2 concurrent queries plus 1, so a
  // connection allowed 5 needs a profile limit of at least 6. The last row matters for reading
  // results, as a database's own defaults could otherwise write 1.5 with a comma.
  e.features = {
      {"profile", "Profile limits (SESSIONS_PER_USER, CPU_PER_CALL)", "tested", kStandard,
       "SESSIONS_PER_USER must be at least Max concurrent + 1 (3 by default). A CPU_PER_CALL stop "
       "is reported like the time limit.",
       ""},
      {"al32utf8", "AL32UTF8 databases, non-English text", "tested", kStandard, "", ""},
      {"single-byte", "Single-byte character sets (WE8MSWIN1252 and others)", "expected",
       "The driver converts them; not tested.",
       "Text outside the character set cannot be stored, so answers show what is stored.", ""},
      {"resource-manager", "Resource Manager plans", "expected",
       "A stopped call is reported like the time limit; not tested.", "", ""},
      {"nls", "Session language and formats", "tested", kStandard,
       "Each session is set to English, ISO dates, '.' as the decimal sign and binary "
       "comparison, whatever the database's defaults.",
       ""},
  };
  // Run in the root, CREATE USER would ask for a common user with the C## prefix, hence the first
  // line. Grants are made table by table, so a new table stays unreadable until it gets its own
  // line. READ is narrower than SELECT, which also permits SELECT ... FOR UPDATE. The last grant
  // names V_$DATABASE because V$DATABASE is only a synonym, on which Oracle refuses grants.
  e.scripts = {{"login", "Read-only user (Oracle)", "",
                "-- Connected to the pluggable database (its service name), not the root:\n"
                "CREATE USER ${user} IDENTIFIED BY \"…\";\n"
                "GRANT CREATE SESSION TO ${user};\n"
                "GRANT READ ON ${schema}.customers TO ${user};   -- one line per table or view "
                "(READ, or SELECT)\n"
                "-- 23ai / 26ai: a whole schema at once\n"
                "-- GRANT SELECT ANY TABLE ON SCHEMA ${schema} TO ${user};\n"
                "-- Optional: lets the test report whether the database is open read-only\n"
                "-- GRANT SELECT ON V_$DATABASE TO ${user};"}};
  // An ANY privilege reaches beyond the tables named in the grants, which is why the second step
  // excludes it. The service name in the last step avoids the refusal described in the SID row.
  e.dba_steps = {
      "Create the user in the pluggable database (not a C## common user in the root).",
      "GRANT CREATE SESSION, and READ (preferred) or SELECT on each table or view — no roles, no "
      "ANY privileges.",
      "Give the PDB's service name (lsnrctl status lists it), not a SID.",
  };
}

}  // namespace

// The engine's name must be set before the call and is compared exactly, in lower case. An unknown
// name leaves the object unchanged and reports nothing. Since lists are assigned and not appended
// to, a second call gives the same result, and anything already in a list that is assigned here is
// lost.
void AddEntries(Engine& engine) {
  if (engine.engine == "postgres") Postgres(engine);
  if (engine.engine == "mysql") MySQL(engine);
  if (engine.engine == "mssql") MSSQL(engine);
  if (engine.engine == "oracle") Oracle(engine);
}

}  // namespace ks::live::support
