# libarchive (Debian libarchive-dev): backup downloads streamed as zip archives.
ks_pkg_dep(archive libarchive)
