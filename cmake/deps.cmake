# Third-party libraries as imported targets named dep::<name>. Installed by scripts/setup;
# never vendored. An area that needs one more adds cmake/deps/<name>.cmake.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(ks_pkg_dep name)  # ks_pkg_dep(<dep name> <pkg-config module>...)
  if(NOT TARGET dep::${name})
    pkg_check_modules(KS_PKG_${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
    add_library(dep::${name} ALIAS PkgConfig::KS_PKG_${name})
  endif()
endfunction()

add_library(dep::threads ALIAS Threads::Threads)

ks_pkg_dep(sqlite3 sqlite3)
ks_pkg_dep(openssl libssl libcrypto)
ks_pkg_dep(crypt libcrypt)
ks_pkg_dep(re2 re2)
ks_pkg_dep(icu icu-uc icu-i18n)
ks_pkg_dep(expat expat)
ks_pkg_dep(zip libzip)
ks_pkg_dep(zlib zlib)
ks_pkg_dep(xlsxwriter xlsxwriter)
ks_pkg_dep(cmark_gfm libcmark-gfm)
ks_pkg_dep(qrencode libqrencode)
ks_pkg_dep(png libpng)

find_package(absl REQUIRED CONFIG)
add_library(ks_dep_absl INTERFACE)
target_link_libraries(ks_dep_absl INTERFACE
  absl::strings absl::str_format absl::time absl::civil_time absl::time_zone absl::hash
  absl::flat_hash_map absl::flat_hash_set absl::node_hash_map absl::synchronization
  absl::status absl::statusor absl::span absl::cleanup absl::random_random)
add_library(dep::absl ALIAS ks_dep_absl)

find_package(Boost 1.81 REQUIRED CONFIG COMPONENTS url)
add_library(ks_dep_boost INTERFACE)
target_link_libraries(ks_dep_boost INTERFACE Boost::headers dep::threads)
target_compile_definitions(ks_dep_boost INTERFACE BOOST_ASIO_NO_DEPRECATED)
add_library(dep::boost ALIAS ks_dep_boost)
add_library(dep::boost_url ALIAS Boost::url)

find_package(nlohmann_json 3 REQUIRED CONFIG)
add_library(dep::json ALIAS nlohmann_json::nlohmann_json)

find_package(GTest REQUIRED CONFIG)
if(KS_BENCH)
  find_package(benchmark REQUIRED CONFIG)
endif()

# DuckDB: the library and header that scripts/setup caches outside the work tree.
if(DEFINED ENV{XDG_CACHE_HOME})
  set(KS_CACHE_HOME $ENV{XDG_CACHE_HOME})
else()
  set(KS_CACHE_HOME $ENV{HOME}/.cache)
endif()
set(KS_DUCKDB_DIR "${KS_CACHE_HOME}/kestrane/duckdb-1.4.4" CACHE PATH "Folder with libduckdb.so and duckdb.h")
# The npm package scripts/setup takes libduckdb.so from, as the build record names it.
set(KS_DUCKDB_PACKAGE "@duckdb/node-bindings-linux-x64@1.4.4-r.4")
set(KS_DUCKDB_INTEGRITY "sha512-jBTL/WvfwxLToFa/pVHfT6elMtltJGnc3wSuxZD9OfMltit9YUdVFS37vBFQzXMT1Z8OWjtSjMh+zPKxOwHLHA==")
if(NOT EXISTS "${KS_DUCKDB_DIR}/libduckdb.so" OR NOT EXISTS "${KS_DUCKDB_DIR}/duckdb.h")
  message(FATAL_ERROR "DuckDB not found in ${KS_DUCKDB_DIR}: run scripts/setup")
endif()
add_library(dep::duckdb SHARED IMPORTED GLOBAL)
set_target_properties(dep::duckdb PROPERTIES
  IMPORTED_LOCATION "${KS_DUCKDB_DIR}/libduckdb.so"
  IMPORTED_NO_SONAME ON
  INTERFACE_INCLUDE_DIRECTORIES "${KS_DUCKDB_DIR}")
# The library lives outside the system paths: record where it is in every binary.
set(CMAKE_BUILD_RPATH "${KS_DUCKDB_DIR}")

file(GLOB ks_extra_deps CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/deps/*.cmake)
list(SORT ks_extra_deps)
foreach(extra IN LISTS ks_extra_deps)
  include(${extra})
endforeach()
