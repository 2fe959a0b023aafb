# libcurl: HTTP client (model servers).
ks_pkg_dep(curl libcurl)
