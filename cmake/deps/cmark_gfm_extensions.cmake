# The GitHub extensions of cmark-gfm (tables, strikethrough). Debian ships no pkg-config file
# for them, so the library and header are found directly.
if(NOT TARGET dep::cmark_gfm_extensions)
  find_library(KS_CMARK_GFM_EXTENSIONS_LIB cmark-gfm-extensions REQUIRED)
  find_path(KS_CMARK_GFM_EXTENSIONS_INCLUDE cmark-gfm-core-extensions.h REQUIRED)
  add_library(ks_dep_cmark_gfm_extensions INTERFACE)
  target_link_libraries(ks_dep_cmark_gfm_extensions INTERFACE ${KS_CMARK_GFM_EXTENSIONS_LIB} dep::cmark_gfm)
  target_include_directories(ks_dep_cmark_gfm_extensions INTERFACE ${KS_CMARK_GFM_EXTENSIONS_INCLUDE})
  add_library(dep::cmark_gfm_extensions ALIAS ks_dep_cmark_gfm_extensions)
endif()
