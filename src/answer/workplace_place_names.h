// File: answer/workplace_place_names.h
//
// Everyday names of where people work: a staff roster heads the place each person works at
// "Location" or "Site", while people ask "how many staff per office" or "the London office".
// Each name is given only where no column is called by it. Stateless; safe from any thread.
//
// Example:
//   AddOfficeNames(staff, location, "location", names);
//   // names += {"office", "offices"} over a roster with an "Employee" or "Department" column
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Appends "office" and "offices" for a text column named as a place of work ("location",
// "work location", "site", "branch", "workplace") in a table of people at work (a column of
// pay, or one naming employees, staff or departments), where no column holds "office" or
// "offices".
void AddOfficeNames(const VTable& table, const VColumn& column, std::string_view words,
                    std::vector<std::string>& names);

}  // namespace ks::answer
