# Precompiled headers for the third-party headers that nearly every file pays for again:
# nlohmann/json, Abseil's strings and time, the common standard headers, and for test
# programs GoogleTest and GoogleMock. Each set is compiled once, in a small object library,
# and every area library, test program or benchmark reuses it (REUSE_FROM), so a build
# compiles three headers where it used to parse these hundreds of times.
#
# A reused header is only valid for files compiled with the same flags and macros, which is
# why each set's object library is compiled exactly as its users are (the test set as
# ks_compile_as_test compiles tests). g++ checks this itself and, with -Winvalid-pch, says so when
# it falls back to the plain headers. The sets hold only headers that read no macro of ours,
# so a file's meaning is the same with them or without.
#
# ccache caches files compiled with a precompiled header once its sloppiness allows for them
# (the launcher in the top CMakeLists.txt sets it).
option(KS_PCH "Precompile the heavy third-party headers" ON)
if(KS_FUZZ)
  # clang refuses a reused header over any difference in macros; fuzz builds are rare.
  set(KS_PCH OFF)
endif()

set(ks_pch_common
  <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex> <optional>
  <set> <sstream> <string> <string_view> <unordered_map> <utility> <variant> <vector>
  <absl/strings/str_cat.h> <absl/strings/str_format.h> <absl/strings/str_join.h>
  <absl/strings/str_split.h> <absl/time/civil_time.h> <absl/time/time.h>
  <nlohmann/json.hpp>)

if(KS_PCH)
  # Area libraries.
  add_library(ks_pch_src OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/anchor.cc)
  target_link_libraries(ks_pch_src PRIVATE dep::absl dep::json)
  target_precompile_headers(ks_pch_src PRIVATE ${ks_pch_common})

  # Test programs, compiled as ks_add_test compiles them.
  add_library(ks_pch_test OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/anchor.cc)
  target_link_libraries(ks_pch_test PRIVATE dep::absl dep::json GTest::gmock GTest::gtest)
  ks_compile_as_test(ks_pch_test)
  target_precompile_headers(ks_pch_test PRIVATE ${ks_pch_common} <gmock/gmock.h> <gtest/gtest.h>)
endif()

# ks_use_pch(target src|test): the target compiles its files with that precompiled set.
function(ks_use_pch name set)
  if(KS_PCH)
    target_precompile_headers(${name} REUSE_FROM ks_pch_${set})
  endif()
endfunction()
