# FreeType (Debian libfreetype-dev): reads the embedded TrueType faces of the PDF writer.
ks_pkg_dep(freetype freetype2)
