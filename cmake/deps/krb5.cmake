# MIT Kerberos and its GSSAPI (the SQL Server connector's Kerberos sign-in). Its headers are in
# the system's include folder; only the libraries are named.
if(NOT TARGET dep::krb5)
  find_path(KS_KRB5_INCLUDE krb5.h REQUIRED)
  find_library(KS_KRB5_LIBRARY krb5 REQUIRED)
  find_library(KS_GSSAPI_KRB5_LIBRARY gssapi_krb5 REQUIRED)
  add_library(ks_dep_krb5 INTERFACE)
  target_link_libraries(ks_dep_krb5 INTERFACE ${KS_GSSAPI_KRB5_LIBRARY} ${KS_KRB5_LIBRARY})
  add_library(dep::krb5 ALIAS ks_dep_krb5)
endif()
