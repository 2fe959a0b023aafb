// The commented settings template, written for the default brand; callers pass it through
// the brand's document filter (BrandedTemplate) before writing or showing it.

#include "settings/editing.h"

namespace ks::settings {

// Supplies the starting text of a settings file as one constant block held in the program. Each
// setting stands in it behind a #, so a copy written out unchanged sets nothing. The text takes no
// arguments and reads no state, which makes repeated calls give the same view of the same bytes.
// WriteFile accepts a text of this kind as template_text: it uses it as the old content when the
// settings file does not exist yet, and applies the changes to it through Rewrite. An existing
// file keeps its own text, so later edits of the template do not reach it.
std::string_view Template() {
  // The raw literal is taken byte for byte, so a C++ comment placed inside it would become part of
  // the settings file. It ends at the first closing parenthesis directly followed by a double
  // quote, so the text must not contain that pair. The values shown are plain text with no link to
  // the constants the program uses: a default changed in code has to be changed here by hand,
  // along with numbers repeated in the prose. For example, 209715200 is 200 * 1024 * 1024, which
  // the line above it gives as 200 MB.
  static constexpr std::string_view kTemplate = R"(# Kestrane settings for the server edition.
# Copy this file to kestrane.env beside the program, or name it with -config (or KS_CONFIG).
# The desktop edition reads kestrane.env in its data folder. Restart after a change.
# Every commented line is optional and shows the default; remove the # to change it.
# Environment variables (KS_...) win over this file.

# ---------------------------------------------------------------- where
# Where everything is kept: app.db, vault.key (seals data-source passwords; back it up
# with app.db), files/, results/, backups/ and logs/. The default depends on the system:
# on Windows the program-data folder Kestrane3, on Linux /var/lib/kestrane-3.
#KS_DATA_DIR=
# Where the logs are written; default logs/ in the data folder.
#KS_LOG_DIR=

# ---------------------------------------------------------------- the web address
# host:port of the web interface. 0.0.0.0:8930 reaches it from other machines; then use
# TLS below or a TLS reverse proxy.
#KS_LISTEN=127.0.0.1:8930
# Certificate file, PEM with intermediates; with KS_TLS_KEY the web interface serves https.
#KS_TLS_CERT=
# Private key file, PEM, for KS_TLS_CERT.
#KS_TLS_KEY=
# The reverse proxy's addresses, comma-separated IPs or CIDR ranges. Only then are
# X-Forwarded-For and X-Forwarded-Proto believed.
#KS_TRUSTED_PROXIES=
# How long a sign-in lasts, in hours. An administrator can also change it in the
# security settings of Kestrane.
#KS_SESSION_HOURS=12

# ---------------------------------------------------------------- the Manager
# host:port of the Manager, the server edition's management console with its own account.
# This machine only by default. It uses the TLS certificate and key too; without them it
# refuses an address beyond this machine, since its password would cross the network
# readable. Change the port if 8931 is taken.
#KS_MANAGER_LISTEN=127.0.0.1:8931
# 1 lets the Manager serve plain HTTP on a network address all the same (behind a TLS
# reverse proxy on another machine, say).
#KS_MANAGER_PLAIN_HTTP=0

# ---------------------------------------------------------------- the AI model
# The local model server used until an administrator saves another model on the AI model page.
#KS_OLLAMA_URL=http://127.0.0.1:11434
# The model on that server that reads questions.
#KS_MODEL=qwen3-coder-next:latest   # or codestral:22b on a 16 GB machine
# The model that matches questions to verified answers by meaning (without it, by words).
#KS_EMBED_MODEL=nomic-embed-text

# ---------------------------------------------------------------- limits
# Questions per hour for each User; 0 means no limit.
#KS_QUESTIONS_PER_HOUR_USER=60
# The same for each Power user.
#KS_QUESTIONS_PER_HOUR_POWER_USER=200
# The same for each Admin.
#KS_QUESTIONS_PER_HOUR_ADMIN=0
# The largest upload in bytes (default 200 MB).
#KS_MAX_UPLOAD_BYTES=209715200
# Minutes an answer's rows are kept after their last use. Within that time, changing a chip
# or opening the table does not query the source again.
#KS_RESULT_TTL_MINUTES=60
# The most all kept results may take on disk, in MB; the least recently used go first.
#KS_RESULT_MAX_MB=512

# ---------------------------------------------------------------- backups
# How often Kestrane backs itself up, in hours: a consistent copy of app.db, vault.key and
# files/files.duckdb into backups/, taken while running. 0 means no automatic backup; a
# manual backup still works.
#KS_BACKUP_HOURS=24
# How many backups are kept, at least 1; the oldest beyond it are removed after each new one.
#KS_BACKUP_KEEP=7

# ---------------------------------------------------------------- syslog
# A copy of the log, both audit trails and the activity events go to this collector as
# RFC 5424 messages whose text is a line of JSON. Off until an address is set. The app and
# the Manager each send their own, told apart by APP-NAME. When the collector cannot be
# reached, messages wait in a short queue, then are dropped and counted. Personal values
# in questions are masked.
#KS_SYSLOG_ADDR=   # siem.example.internal:6514
# tls (RFC 5425, the default), tcp (RFC 6587, octet counting) or udp (RFC 5426).
# Plain tcp and udp only on a trusted network.
#KS_SYSLOG_TRANSPORT=tls
# TLS: the collector's CA certificate (PEM); empty means the system's CAs. The collector's
# certificate must name the host of KS_SYSLOG_ADDR.
#KS_SYSLOG_CA=   # /etc/ssl/siem-ca.pem

# TLS: a client certificate and its key (PEM), both or neither. The service account
# must be able to read them.
#KS_SYSLOG_CERT=
#KS_SYSLOG_KEY=
# The facility: local0 to local7, user, daemon, auth or authpriv.
#KS_SYSLOG_FACILITY=local0
# The least severe log line sent: info, warn or error. Audit and activity entries are
# always sent.
#KS_SYSLOG_LEVEL=info

# ---------------------------------------------------------------- the desktop edition
# The desktop edition stops this many minutes after its last page closed; 0 means never.
#KS_DESKTOP_IDLE_MINUTES=10
)";
  // The view points at static storage, so it stays valid until the program ends and callers need
  // not copy it to keep it. Its length was fixed when the constant was built, and the last byte it
  // covers is the line break after the final setting.
  return kTemplate;
}

}  // namespace ks::settings
