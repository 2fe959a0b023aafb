# PostgreSQL's client library (the test servers' fixture; the live connectors).
ks_pkg_dep(pq libpq)
