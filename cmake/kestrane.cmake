# Helpers every area's CMakeLists.txt uses. Include paths are rooted at src/ ("base/errors.h")
# and, for tests, at tests/ ("support/temp_dir.h").

# Adds every <dir>/**/CMakeLists.txt. An area's CMakeLists never adds its subfolders itself:
# nested areas (files/readers and files/readers/xls) are separate libraries.
function(ks_add_subdirectories dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(sub ${list_file} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${sub})
    add_subdirectory(${sub} ${CMAKE_BINARY_DIR}/${rel})
  endforeach()
endfunction()

# ks_add_library(ks_area SOURCES a.cc ... DEPS ks_base dep::re2 ...)
function(ks_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  ks_use_pch(${name} src)
endfunction()

# ks_compile_as_test(target): test code is compiled for a quick build, the code under test
# is not. Line tables are enough to debug a failing test; full debug information for every test
# file's macros and templates doubles their compile and link time, and -O2 over the expanded
# assertions costs a quarter more compile time than -O1 for nothing a test needs. Test programs,
# the libraries only tests link, and their precompiled header (cmake/pch.cmake) all use it.
function(ks_compile_as_test name)
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
  target_compile_definitions(${name} PRIVATE
    KS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KS_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endfunction()

# ks_add_test_library(ks_name SOURCES ... DEPS ...): a static library of test helpers, compiled
# as the tests that link it are, include paths rooted at src/ and tests/.
function(ks_add_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  # GoogleTest's definitions too, which the tests' precompiled header was made with.
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gmock)
  ks_compile_as_test(${name})
  ks_use_pch(${name} test)
endfunction()

# ks_add_test(area_test SOURCES x_test.cc ... DEPS ks_area ks_test_support)
# Tests see KS_SOURCE_DIR (the checkout) and KS_FIXTURES_DIR (tests/fixtures).
function(ks_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  ks_compile_as_test(${name})
  ks_use_pch(${name} test)
  if(KS_UNITY)
    # Every test file pays a few seconds for the instantiations its precompiled headers leave
    # pending; compiled in batches, a test program pays them once per batch.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "KS_TEST_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# ks_add_bench(bm_area SOURCES ... DEPS ...): a Google Benchmark program, never run by ctest.
function(ks_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KS_BENCH)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE
    KS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KS_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endfunction()

# ks_add_fuzzer(fuzz_name SOURCES ... DEPS ...): a libFuzzer target, built only with the fuzz preset.
function(ks_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KS_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# Embeds every file below `root` into the static library `name`. The generated source pulls
# each file in with the assembler's .incbin, so large files cost no compile time; the table
# is sorted by path for ks::Embedded()'s binary search. Sizes come from labels placed after
# each file, so a changed file needs only a rebuild, never a new configure.
#
# ks_embed_tree(name root [OVERLAY prefix dir [prefix dir ...]]): for each pair, when `dir`
# holds an .html page at its top, the files below `dir` are embedded under `prefix/` in place
# of those below `root`/`prefix` (a built web page replaces its placeholder; without a build
# the placeholder, or nothing, stays).
function(ks_embed_tree name root)
  cmake_parse_arguments(ARG "" "" "OVERLAY" ${ARGN})
  file(GLOB_RECURSE root_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${root}/*)
  set(overlay_prefixes "")
  set(overlay_args ${ARG_OVERLAY})
  while(overlay_args)
    list(POP_FRONT overlay_args prefix dir)
    # Globbed whether or not it exists yet, so that a first build of it reconfigures.
    file(GLOB_RECURSE overlay_files_${prefix} CONFIGURE_DEPENDS LIST_DIRECTORIES false ${dir}/*)
    file(GLOB overlay_pages CONFIGURE_DEPENDS LIST_DIRECTORIES false ${dir}/*.html)
    if(overlay_pages)
      list(APPEND overlay_prefixes ${prefix})
      set(overlay_dir_${prefix} ${dir})
    endif()
  endwhile()
  set(rels "")
  foreach(file IN LISTS root_files)
    file(RELATIVE_PATH rel ${root} ${file})
    set(replaced FALSE)
    foreach(prefix IN LISTS overlay_prefixes)
      if(rel MATCHES "^${prefix}/")
        set(replaced TRUE)
      endif()
    endforeach()
    if(replaced)
      continue()
    endif()
    list(APPEND rels ${rel})
    set(ks_embed_source_${rel} ${file})
  endforeach()
  foreach(prefix IN LISTS overlay_prefixes)
    foreach(file IN LISTS overlay_files_${prefix})
      file(RELATIVE_PATH rel ${overlay_dir_${prefix}} ${file})
      set(rel ${prefix}/${rel})
      list(APPEND rels ${rel})
      set(ks_embed_source_${rel} ${file})
    endforeach()
  endforeach()
  list(SORT rels)
  set(files "")
  set(body "// Generated by cmake/kestrane.cmake; do not edit.\n#include <cstddef>\n\n")
  string(APPEND body "namespace ks::embedded_internal {\nstruct Entry { const char* path; const char* data; const char* end; };\n}\n\n")
  set(table "")
  set(index 0)
  foreach(rel IN LISTS rels)
    set(file ${ks_embed_source_${rel}})
    if(rel MATCHES "(^|/)\\." OR rel MATCHES "\"|\\\\")
      continue()  # hidden files and names the assembler cannot quote
    endif()
    list(APPEND files ${file})
    string(APPEND body
      "__asm__(\".section .rodata.ks_assets,\\\"a\\\"\\n.balign 16\\n.globl ks_asset_${index}\\n.hidden ks_asset_${index}\\n"
      "ks_asset_${index}:\\n.incbin \\\"${file}\\\"\\n.globl ks_asset_end_${index}\\n.hidden ks_asset_end_${index}\\n"
      "ks_asset_end_${index}:\\n.byte 0\\n.previous\\n\");\n"
      "extern \"C\" const char ks_asset_${index}[];\nextern \"C\" const char ks_asset_end_${index}[];\n")
    string(APPEND table "  {\"${rel}\", ks_asset_${index}, ks_asset_end_${index}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "\nnamespace ks::embedded_internal {\n")
  if(index EQUAL 0)
    string(APPEND body "extern const Entry* const kEntries;\nconst Entry* const kEntries = nullptr;\n")
  else()
    string(APPEND body "static const Entry kTable[] = {\n${table}};\nextern const Entry* const kEntries;\nconst Entry* const kEntries = kTable;\n")
  endif()
  string(APPEND body "extern const std::size_t kEntryCount;\nconst std::size_t kEntryCount = ${index};\n}  // namespace ks::embedded_internal\n")
  set(generated ${CMAKE_BINARY_DIR}/generated/${name}.cc)
  set(previous "")
  if(EXISTS ${generated})
    file(READ ${generated} previous)
  endif()
  if(NOT previous STREQUAL body)
    file(WRITE ${generated} "${body}")
  endif()
  add_library(${name} STATIC ${generated})
  set_source_files_properties(${generated} PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()
