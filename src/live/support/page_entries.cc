/*
 * Fills the parts of an Engine that the support page shows as help: version queries, field help,
 * mistakes and advice. AddPageEntries() picks a block by engine.engine, so that name must be set
 * before the call; a name matched by no block leaves the record as it was. Each list is assigned
 * whole, which replaces what it held and makes a second call harmless. The other lists, such as
 * versions and sign_ins, are not touched here. The texts repeat some facts of the version rows in
 * versions.cc, so a change there may need one here.
 */
#include "live/support/entries.h"

namespace ks::live::support {

// The support page's help for each engine: how to find the version, what each connection
// setting means, common mistakes and general advice.
void AddPageEntries(Engine& engine) {
  // The four blocks test the same unchanged name, so at most one of them runs for a record and
  // their order does not matter.
  if (engine.engine == "postgres") {
    // version() returns one line of text with the release in it; pg_is_in_recovery() is true on a
    // standby and false on a primary, which tells an administrator whether the host given is
    // really the replica.
    engine.find_version = {{"Version", "SELECT version();"},
                           {"Is this a standby?", "SELECT pg_is_in_recovery();"}};
    // All four engines use the same seven ids in the same order (host, port, db, schemas, user,
    // pass, params); only the labels and texts differ. Long texts are adjacent literals that the
    // language joins without adding anything, so the space at the end of a piece is what keeps two
    // words apart.
    engine.fields = {
        {"host", "Host",
         "The server's name or address as this machine reaches it: a standby's own address, or for "
         "a cloud service its endpoint (Aurora: the reader endpoint)."},
        {"port", "Port", "5432 unless the database uses another."},
        {"db", "Database",
         "One database per connection: PostgreSQL cannot query across databases."},
        {"schemas", "Schemas",
         "The schemas people may ask about, for example sales, reporting. Blank = the login's "
         "search_path, normally just public."},
        {"user", "User",
         "The read-only role made for it (Create a read-only login), for example ks_reader."},
        {"pass", "Password", "Its password; stored encrypted with this server's vault key."},
        {"params", "Driver parameters",
         "sslmode=require (encrypt) or sslmode=verify-full with sslrootcert=/path/ca.pem (encrypt "
         "and check the certificate); sslcert and sslkey for a client certificate. "
         "application_name, connect_timeout and default_transaction_read_only are set by Kestrane "
         "and cannot be changed here."}};
    // Default privileges apply only to objects created later by the role named in FOR ROLE, so the
    // first fix needs the role that creates the tables, not ks_reader. The server reads
    // pg_hba.conf at start and on reload, hence pg_reload_conf() after the edit. PostgreSQL 15
    // stopped granting CREATE on public to PUBLIC in new databases, which is why that entry names
    // 14. Standby queries are cancelled when replay must remove rows they still read;
    // hot_standby_feedback makes the primary keep those rows longer.
    engine.mistakes = {
        {"New tables cannot be seen",
         "Tables created after the grant are missing from the table list.",
         "GRANT … ON ALL TABLES covers only tables that exist now. Run ALTER DEFAULT PRIVILEGES "
         "FOR ROLE <owner of the tables> IN SCHEMA … GRANT SELECT ON TABLES TO ks_reader."},
        {"Using the application's own login", "Test connection refuses it: it can change data.",
         "An owner holds every privilege on its tables and no REVOKE takes that away. Create a "
         "separate login that owns nothing."},
        {"no pg_hba.conf entry", "The connection fails with “no pg_hba.conf entry for host”.",
         "Add a line for Kestrane's address to pg_hba.conf and run SELECT pg_reload_conf();"},
        {"The login can create objects in public (PostgreSQL 14)",
         "The test warns about CREATE on public.", "REVOKE CREATE ON SCHEMA public FROM PUBLIC;"},
        {"Queries on a standby are cancelled",
         "“canceling statement due to conflict with recovery”.",
         "Ask whoever manages the database about hot_standby_feedback = on or a longer "
         "max_standby_streaming_delay."}};
    // Each comma ends one piece of advice. A comma lost between two literals still compiles and
    // silently merges two items into one, here and in the other advice lists.
    engine.advice = {"Point the connection at a hot standby where there is one.",
                     "List the schemas to expose; blank means the login's search_path.",
                     "Encrypt with sslmode=require or verify-full when the database is not on the "
                     "same trusted network."};
  }
  // One block serves MySQL and MariaDB, as there is no separate engine name for MariaDB; entries
  // that hold for one product only say so in their title.
  if (engine.engine == "mysql") {
    // A MariaDB server puts its own name into VERSION(), for example 11.8.2-MariaDB, so this one
    // query separates the two products as well as giving the number.
    engine.find_version = {
        {"Version (says MariaDB for MariaDB)", "SELECT VERSION(), @@version_comment;"}};
    // In MySQL and MariaDB a schema and a database are the same thing, so Schemas can fall back to
    // Database here, while the PostgreSQL text falls back to search_path. With tls=preferred the
    // session goes on unencrypted if the server offers no TLS; tls=true fails instead.
    engine.fields = {
        {"host", "Host",
         "The server's name or address as this machine reaches it — a replica's, where there is "
         "one (Aurora: the reader endpoint)."},
        {"port", "Port", "3306 unless the database uses another."},
        {"db", "Database",
         "The database (schema) the session starts in; also the one exposed when Schemas is "
         "blank."},
        {"schemas", "Schemas",
         "The databases (schemas) people may ask about. Blank = the Database above."},
        {"user", "User",
         "The read-only login made for it (Create a read-only login), for example ks_reader."},
        {"pass", "Password", "Its password; stored encrypted with this server's vault key."},
        {"params", "Driver parameters",
         "tls=true to check the server's certificate (default: tls=preferred, which encrypts when "
         "the server offers TLS). Any other key of the MySQL driver's connection string may be "
         "given here. The read-only session, the time limit and the character set are set by "
         "Kestrane."}};
    // A role that was granted can be switched on with SET ROLE at any time, so its privileges
    // count as the login's own. The MySQL 8.0 entry matches the mysql-older row in versions.cc,
    // which covers 0.0 to 8.3 and gives the same April 2026 date; change both together.
    engine.mistakes = {
        {"MariaDB: a write privilege granted TO PUBLIC",
         "Test connection refuses a login that was given SELECT only.",
         "On 10.11 and later a grant TO PUBLIC applies to every account. Run SHOW GRANTS FOR "
         "PUBLIC and REVOKE the write privilege there."},
        {"MariaDB: the parsec authentication plugin",
         "The sign-in fails although the password is right.",
         "Kestrane cannot sign in with parsec: recreate the login with a normal password "
         "(IDENTIFIED BY) or ed25519."},
        {"MariaDB 11.4+: tls=true with the default self-signed certificate",
         "The connection fails with a certificate error.",
         "Leave tls unset (preferred: encrypted, certificate not checked), or install a "
         "certificate from a CA this machine trusts."},
        {"Galera: pointing at a cluster node", "The test says “a Galera cluster node”.",
         "Every node accepts writes, so a node is not a read replica. Use an asynchronous replica "
         "of the cluster."},
        {"A role held but not activated", "The test lists a ROLE finding.",
         "Roles count even when they are not the login's default role, because the login can "
         "activate them at will. Revoke roles it does not need."},
        {"MySQL 8.0", "The test says the version is past its end of life.",
         "MySQL 8.0 ended in April 2026: upgrade to 8.4 LTS."}};
    // The first item answers a question the engine list raises, since MariaDB has no entry of its
    // own to choose.
    engine.advice = {
        "Choose “MySQL / MariaDB” for either: the connection test says which one it found.",
        "Point the connection at a replica where there is one (a Galera node is not a replica).",
        "The default tls=preferred encrypts when the server offers TLS; tls=true also checks the "
        "certificate."};
  }
  if (engine.engine == "mssql") {
    // The text of @@VERSION alone does not settle what kind of server this is: EngineEdition is a
    // number that tells Azure SQL services from an installed SQL Server, while Edition is the
    // readable name.
    engine.find_version = {
        {"Version and edition",
         "SELECT @@VERSION, SERVERPROPERTY('Edition'), SERVERPROPERTY('EngineEdition');"}};
    engine.fields = {
        {"host", "Host",
         "The server's name or address. For Kerberos, the server's full DNS name (for example "
         "sql01.corp.example.com). For an availability group, the listener. For a named instance, "
         "the host and the instance's fixed port. For Azure SQL: yourserver.database.windows.net."},
        {"port", "Port", "1433 for a default instance; a named instance's own port."},
        {"db", "Database", "The database to connect to (one per connection)."},
        {"schemas", "Schemas",
         "The schemas people may ask about, for example sales, dbo. Blank = the user's default "
         "schema, normally dbo."},
        {"user", "User",
         "Depends on the sign-in chosen: a SQL login, DOMAIN\\user, a Kerberos principal, an Entra "
         "account or an application ID."},
        {"pass", "Password",
         "The chosen sign-in's secret, if it has one; stored encrypted with this server's vault "
         "key."},
        {"params", "Driver parameters",
         "encrypt=true (and TrustServerCertificate=false to check the certificate), or "
         "encrypt=strict. ApplicationIntent=ReadOnly is set for you, so an availability group "
         "listener sends questions to a readable secondary. Sign-in keys (authenticator, fedauth, "
         "…) come from the Sign-in choice and are refused here."}};
    // On the database's own computer a service running as Local System signs in as NT
    // AUTHORITY\SYSTEM, whose default rights make it write-capable; a dedicated account has only
    // what it is granted. Without READ_COMMITTED_SNAPSHOT, readers at the default isolation level
    // take shared locks and wait for writers, and writers wait for them; with it, readers get the
    // last committed row version.
    engine.mistakes = {
        {"The server accepts Windows sign-in only", "Login failed for a SQL login that exists.",
         "Many company servers run in “Windows Authentication mode”. Choose a Windows sign-in, or "
         "ask whoever manages the database to enable mixed mode."},
        {"NTLM is switched off in the domain",
         "Error 18452: “the login is from an untrusted domain”.",
         "From macOS or Linux choose Kerberos; on Windows use a domain-joined computer with the "
         "server's SPN registered."},
        {"Kerberos: short host name or no SPN", "The Kerberos sign-in fails although kinit worked.",
         "Use the server's full DNS name as Host and make sure MSSQLSvc/host:port is registered "
         "for the SQL Server service account (setspn -L <account>)."},
        {"The Kestrane service runs as Local System",
         "On the SQL Server's own computer, Test connection refuses it: it can change the server.",
         "SQL Server gives NT AUTHORITY\\SYSTEM ALTER ANY AVAILABILITY GROUP by default. Run the "
         "service as a dedicated domain account or a gMSA and create the login for that account."},
        {"Microsoft Entra password sign-in with multifactor",
         "The sign-in fails asking for a second factor.",
         "Use browser sign-in on the desktop edition, or a service principal on a server."},
        {"Browser sign-in after a restart",
         "Questions wait for a sign-in after Kestrane restarted.",
         "Browser sign-in is not stored: press Test connection and sign in again."},
        {"A service principal's secret expired", "The sign-in fails with an invalid client secret.",
         "Create a new secret in Microsoft Entra ID and paste it into the connection before the "
         "old one expires."},
        {"SHOWPLAN not granted", "The test warns; every question is refused.",
         "GRANT SHOWPLAN TO the user: it shows plans, it cannot read or change data."},
        {"READ_COMMITTED_SNAPSHOT is off", "The test says readers can block writers.",
         "Enable READ_COMMITTED_SNAPSHOT, point at a readable secondary, or (audited) choose Read "
         "uncommitted for the connection."}};
    // Read-only routing has to be configured on the availability group: without it the listener
    // leads to the primary even when the connection asks for ApplicationIntent=ReadOnly.
    engine.advice = {
        "Point the connection at an availability group listener with read-only routing where there "
        "is one; ApplicationIntent=ReadOnly is set for you.",
        "Choose the sign-in the server accepts: many company servers accept Windows sign-in only.",
        "Set encrypt=true for anything that crosses an untrusted network; Azure encrypts always."};
  }
  if (engine.engine == "oracle") {
    // The alternative version query stands behind an SQL comment mark, so the whole string can be
    // pasted and still runs as one statement. CON_NAME is CDB$ROOT when the login landed in the
    // container root, the case the mistakes below explain. Ordinary users cannot read v$services
    // without a grant, hence the label.
    engine.find_version = {
        {"Version",
         "SELECT banner_full FROM v$version;   -- or: SELECT version_full FROM "
         "product_component_version;"},
        {"Which container am I in?",
         "SELECT SYS_CONTEXT('USERENV','CON_NAME'), SYS_CONTEXT('USERENV','CDB_NAME') FROM dual;"},
        {"The PDBs' service names (an administrator login)", "SELECT name, pdb FROM v$services;"}};
    // Here db carries a service name or a whole connect string, so its label differs from the
    // other engines and host may stay blank. Oracle stores unquoted names in upper case, which is
    // why schemas are listed that way. Some option names contain spaces: the literals split after
    // "SSL " join to SSL VERIFY=false, and dropping that space would give a different key.
    engine.fields = {
        {"host", "Host",
         "The database server or, for RAC, the SCAN name. Blank when the service name field holds "
         "an EZConnect string, a connect descriptor, a JDBC URL or an alias from an uploaded "
         "wallet."},
        {"port", "Port",
         "1521 by default; TCPS listeners often use 2484 (Autonomous Database: 1522)."},
        {"db", "Service name",
         "The pluggable database's service name (for example ORCLPDB1) — not a SID, which reaches "
         "the container root. Or an EZConnect string, a connect descriptor, a JDBC URL or a wallet "
         "alias, as chosen under Connect with."},
        {"schemas", "Schemas",
         "Always list them for Oracle, in upper case (SALES, HR): blank means the login's own "
         "schema, which for ks_reader holds no tables."},
        {"user", "User",
         "The read-only user made for it in the PDB (Create a read-only login), for example "
         "KS_READER."},
        {"pass", "Password", "Its password; stored encrypted with this server's vault key."},
        {"params", "Driver parameters",
         "The Oracle driver's URL options, one key=value per line: SSL=true for TCPS, SSL "
         "VERIFY=false only to test, PROXY CLIENT NAME for a proxy user, TRACE FILE to debug. The "
         "wallet and CA certificate are set in the Oracle section."}};
    // The session limit is Max concurrent plus one: the default of 3 belongs to a Max concurrent
    // of 2, and raising that to 4 needs SESSIONS_PER_USER of at least 5. A server set to REQUIRED
    // ends the login of a client that cannot negotiate native encryption, while ACCEPTED lets it
    // in unencrypted, so TCPS is the choice that keeps the traffic encrypted. The 12c and 18c
    // entry goes with the evidence of those rows in versions.cc.
    engine.mistakes = {
        {"Connecting to the container root instead of the PDB",
         "Refused: “connected to the root container (CDB$ROOT)”.",
         "Use the pluggable database's service name (for example ORCLPDB1). The refusal lists them "
         "when the login may see them; lsnrctl status on the database server shows them."},
        {"A SID on a multitenant database", "Refused as the container root.",
         "A SID always reaches the root: choose Service name and give the PDB's."},
        {"Native Network Encryption required by the server",
         "The login ends with “EOF” / the server closed the connection.",
         "The driver cannot negotiate it. Ask whoever manages the database for a TCPS (TLS) "
         "listener, or to set SQLNET.ENCRYPTION_SERVER back to ACCEPTED."},
        {"SESSIONS_PER_USER below 3",
         "Questions fail with “the database allows this login fewer sessions”.",
         "Raise the profile's SESSIONS_PER_USER to Max concurrent + 1 (3 by default), or lower Max "
         "concurrent."},
        {"Schemas not listed, or in lower case", "No tables found.",
         "List the schemas in upper case: SALES, HR."},
        {"The user owns tables", "Refused as write-capable.",
         "An owner can always change its own tables. Use a user that owns nothing."},
        {"Oracle 12c or 18c", "The login is refused (“upgrade to 19c”).",
         "The driver does not sign in to releases before 19c."}};
    // The first item heads off two of the mistakes above at once: landing in the container root,
    // and finding no tables because the schemas were left blank or in lower case.
    engine.advice = {
        "Always connect to the pluggable database's service name, and list the schemas in upper "
        "case.",
        "Point the connection at an Active Data Guard standby where there is one.",
        "Encrypt with TCPS (TLS); Native Network Encryption is not supported."};
  }
}

}  // namespace ks::live::support
