# Warnings for the project's own targets; third-party sources are built without them.
option(ZK_WERROR "Treat warnings in the project's own code as errors" ON)
add_library(zk_warnings INTERFACE)
target_compile_options(zk_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${ZK_WERROR}>:-Werror>)
