# libzip (Debian libzip-dev): the signed activity archives.
ks_pkg_dep(zip libzip)
