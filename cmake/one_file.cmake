# The one file a user downloads (ZK_ONE_FILE, built by scripts/one-file):
# zendrik-setup with libcurl (and nghttp2), libzip, tinyxml2 and the
# reporting library's code linked in, so that it needs from the machine only
# what a desktop with GTK 3 has: glibc, libstdc++, the GTK 3 stack, OpenSSL 3
# and zlib. The static libraries come from ZK_STATIC_PREFIX
# (scripts/lib/static-libs.sh builds them from Debian's sources).
#
# Included from the top CMakeLists.txt in place of the shared libraries'
# look-up; it defines the same targets (CURL::libcurl, PkgConfig::TINYXML2,
# PkgConfig::LIBZIP), so that every library of src/ links as before.
set(ZK_STATIC_PREFIX "" CACHE PATH "Prefix of the static libcurl, nghttp2, libzip and tinyxml2 (ZK_ONE_FILE)")
if(NOT ZK_STATIC_PREFIX OR NOT EXISTS ${ZK_STATIC_PREFIX}/lib/libcurl.a)
  message(FATAL_ERROR "ZK_ONE_FILE needs ZK_STATIC_PREFIX, the prefix that scripts/one-file builds the static libraries into")
endif()

find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL CONFIG REQUIRED PATHS ${ZK_STATIC_PREFIX} NO_DEFAULT_PATH)
find_package(libzip CONFIG REQUIRED PATHS ${ZK_STATIC_PREFIX} NO_DEFAULT_PATH)
find_package(tinyxml2 CONFIG REQUIRED PATHS ${ZK_STATIC_PREFIX} NO_DEFAULT_PATH)

add_library(PkgConfig::TINYXML2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::TINYXML2 INTERFACE tinyxml2::tinyxml2)
add_library(PkgConfig::LIBZIP INTERFACE IMPORTED)
target_link_libraries(PkgConfig::LIBZIP INTERFACE libzip::zip)

# No RUNPATH: nothing the file needs lies anywhere but in the system's
# library folders.
set(CMAKE_SKIP_RPATH ON)

# zk_one_file(TARGET): makes the executable TARGET the one file: only the
# code it calls is kept, and its dynamic symbol table carries the reporting
# library's three C functions (under the library's version node), so that
# code loaded into the installer's process finds them there.
# The exported names are the public node of the library's own version script.
function(zk_one_file target)
  set(library_map ${CMAKE_SOURCE_DIR}/src/report/zendrik-report.map)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${library_map})
  file(READ ${library_map} map)
  string(REGEX MATCH "ZENDRIK_REPORT_1 {[^}]*" public "${map}")
  if(NOT public)
    message(FATAL_ERROR "${library_map} has no node ZENDRIK_REPORT_1")
  endif()
  set(exports ${CMAKE_BINARY_DIR}/one_file_exports.map)
  # Written only when it changes, so that a second build links nothing again.
  file(CONFIGURE OUTPUT ${exports} CONTENT "${public}  local:\n    *;\n};\n" @ONLY)
  # The linker's map (beside the program) tells what takes the space.
  target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,--export-dynamic -Wl,--version-script=${exports}
                      -Wl,-Map=$<TARGET_FILE:${target}>.map)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${exports})
endfunction()
