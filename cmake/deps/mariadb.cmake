# MariaDB Connector/C (the test servers' fixture; the MySQL and MariaDB connectors).
ks_pkg_dep(mariadb libmariadb)
