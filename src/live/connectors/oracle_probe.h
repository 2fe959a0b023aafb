// File: live/connectors/oracle_probe.h
//
// What the Oracle server probe reads from the server's answers: the product label and major
// release of a release text, the edition named in a banner, and the short id of the form the
// target was given in.
//
// Example:
//   OracleRelease r = OracleProduct("19.22.0.0.0");   // {19, "Oracle 19c"}
#pragma once

#include <string>
#include <string_view>

namespace ks::live::connectors {

struct OracleRelease {
  int major = 0;  // 0 when the release text does not begin with a number
  std::string label;
};

// The major release and label of a release text such as "23.4.0.24.05" ("Oracle 23ai").
OracleRelease OracleProduct(std::string_view release);

// The first edition a banner names ("Enterprise Edition", ..., "Free"); "" when none.
std::string OracleEdition(std::string_view banner);

// The id of how the target was given ("service", "jdbc", "sid", ...) from its words; "" else.
std::string OracleConnectId(std::string_view from);

}  // namespace ks::live::connectors
