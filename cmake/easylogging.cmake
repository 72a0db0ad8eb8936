# Debian ships easylogging++ as a header and its .cc; compile the .cc once, with
# the same defines that every includer sees (ELPP_THREAD_SAFE so that lines of
# different threads never interleave and %thread prints; ELPP_NO_DEFAULT_LOG_FILE
# so that no ./myeasylog.log appears before the installer names its log file).
find_file(EASYLOGGING_SOURCE easylogging++.cc PATHS /usr/include REQUIRED)
add_library(zk_easylogging STATIC ${EASYLOGGING_SOURCE})
target_compile_definitions(zk_easylogging PUBLIC
  ELPP_THREAD_SAFE ELPP_NO_DEFAULT_LOG_FILE ELPP_FEATURE_CRASH_LOG ELPP_STL_LOGGING)
target_link_libraries(zk_easylogging PUBLIC Threads::Threads)
# The .cc warns under -Wextra; it is not ours to fix.
target_compile_options(zk_easylogging PRIVATE -w)
