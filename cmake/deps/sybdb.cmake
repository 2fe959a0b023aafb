# FreeTDS db-lib (the SQL Server connector). Debian ships no pkg-config file for it.
if(NOT TARGET dep::sybdb)
  find_path(KS_SYBDB_INCLUDE sybdb.h REQUIRED)
  find_library(KS_SYBDB_LIBRARY sybdb REQUIRED)
  add_library(ks_dep_sybdb INTERFACE)
  target_include_directories(ks_dep_sybdb SYSTEM INTERFACE ${KS_SYBDB_INCLUDE})
  target_link_libraries(ks_dep_sybdb INTERFACE ${KS_SYBDB_LIBRARY})
  add_library(dep::sybdb ALIAS ks_dep_sybdb)
endif()
