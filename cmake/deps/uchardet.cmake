# uchardet (Debian libuchardet-dev): only the encoding-detection benchmark
# compares against it, so a machine without it still configures.
if(NOT TARGET dep::uchardet)
  find_library(KS_UCHARDET_LIB uchardet)
  find_path(KS_UCHARDET_INCLUDE uchardet/uchardet.h)
  if(KS_UCHARDET_LIB AND KS_UCHARDET_INCLUDE)
    add_library(ks_dep_uchardet INTERFACE)
    target_link_libraries(ks_dep_uchardet INTERFACE ${KS_UCHARDET_LIB})
    target_include_directories(ks_dep_uchardet INTERFACE ${KS_UCHARDET_INCLUDE})
    add_library(dep::uchardet ALIAS ks_dep_uchardet)
  endif()
endif()
