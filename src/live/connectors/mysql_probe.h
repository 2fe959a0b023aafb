// File: live/connectors/mysql_probe.h
//
// Identifies a MySQL or MariaDB server over one connection: version and product, topology
// (replica, read-only, Galera node or primary), hosting, character set, time zone and how the
// connection is encrypted. Only the first statement can fail; whatever a later one cannot read
// is left at its default.
#pragma once

#include <map>
#include <string>

#include "base/context.h"
#include "live/connectors/driver.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

// `params`: the source's driver parameters ("tls" tells how far the certificate is checked).
ServerInfo ProbeMySql(DriverConnection& conn, const Context& ctx,
                      const std::map<std::string, std::string>& params);

}  // namespace ks::live::connectors
