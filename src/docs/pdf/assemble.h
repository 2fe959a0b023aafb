// File: docs/pdf/assemble.h
//
// Joins drawn pages into one PDF 1.4 file, built in memory: the catalogue, the page tree, the
// two embedded faces (objects 3 to 7 regular, 8 to 12 bold), then each page and its content
// stream, a cross-reference table and the trailer. The file carries no information dictionary
// and no identifier, so the same pages always give the same bytes.
//
// Example:
//   std::string file = Assemble(pages);   // starts "%PDF-1.4\n"
#pragma once

#include <string>
#include <vector>

#include "docs/pdf/canvas.h"

namespace ks::docs::pdf {

std::string Assemble(const std::vector<Page>& pages);

}  // namespace ks::docs::pdf
