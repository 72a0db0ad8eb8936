# Warnings for the project's own targets; third-party sources are built without them.
#
# Warnings are errors in development builds and in CI (scripts/test builds
# RelWithDebInfo, and Release with ZK_WERROR=ON). A packager's or a
# distribution's Release or MinSizeRel build, made with whatever compiler
# they have, must not fail on that compiler's opinion: there the default is
# OFF (the warnings are still shown); -DZK_WERROR=ON turns it on again.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(ZK_WERROR_DEFAULT OFF)
else()
  set(ZK_WERROR_DEFAULT ON)
endif()
option(ZK_WERROR "Treat warnings in the project's own code as errors" ${ZK_WERROR_DEFAULT})

add_library(zk_warnings INTERFACE)
target_compile_options(zk_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${ZK_WERROR}>:-Werror>)

# GCC 12 at -O3 (Release) reports overlapping copies inside libstdc++'s
# char_traits where code merely joins strings ("literal" + std::string, GCC
# bug 105329): a false positive about the library's code, not ours. -O2 does
# not show it, so development builds keep the warning.
target_compile_options(zk_warnings INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release>>:-Wno-restrict>)

# Clang checks the locks: members marked ZK_GUARDED_BY are touched only under
# their lock (platform/thread_annotations.h). scripts/test builds with clang
# once for it (build-clang).
target_compile_options(zk_warnings INTERFACE $<$<CXX_COMPILER_ID:Clang>:-Wthread-safety>)
