# libcurl (Debian libcurl4-openssl-dev): the HTTP client of the model providers.
ks_pkg_dep(curl libcurl)
