# libsystemd (Debian libsystemd-dev): readiness and stopping notices to the service manager.
ks_pkg_dep(systemd libsystemd)
