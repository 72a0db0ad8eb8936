# What `cmake --install` puts in place and what the .deb carries: the
# installer, the reporting library beside it in a private folder (found
# through the installer's RUNPATH, the absolute path of that folder below the
# prefix installed to), a desktop entry and its icon. The programs for tests
# and development (zk-fetch, zk-services, zk-fake-setup, ...) stay out.
#
#   cmake --install BUILD --prefix P      P/bin/zendrik-setup,
#                                         P/lib/<arch>/zendrik-setup/libzendrik-report.so,
#                                         P/share/applications/zendrik-setup.desktop,
#                                         P/share/pixmaps/zendrik-setup.png,
#                                         P/share/man/man1/zendrik-setup.1.gz,
#                                         P/share/doc/zendrik-setup/{copyright,changelog.gz}
#   cd BUILD && cpack -G DEB              zendrik-setup_<version>_<arch>.deb

# A private folder of the package's own (on Debian below the multiarch
# folder), which the dynamic linker's cache never lists: the package needs
# no ldconfig run.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ZK_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/zendrik-setup)
else()
  set(ZK_PRIVATE_LIBDIR lib/zendrik-setup)
endif()

# The RUNPATH names the private folder by its absolute path below the prefix
# that the installation goes to, so that any prefix works and the program
# starts where /proc is missing (a RUNPATH relative to $ORIGIN needs
# /proc/self/exe to be resolved). The prefix is known only when the
# installation runs: the program is installed with a placeholder of 256
# characters, which the step after it replaces with the real folder (an
# installation whose folder would be longer stops with CMake's "could not
# write new RPATH"). The
# .deb installs with DESTDIR (CPACK_SET_DESTDIR below), so that its prefix
# is /usr.
string(REPEAT "/runpath" 32 ZK_RUNPATH_PLACEHOLDER)
set_target_properties(zendrik-setup PROPERTIES INSTALL_RPATH ${ZK_RUNPATH_PLACEHOLDER})
install(TARGETS zendrik-setup RUNTIME DESTINATION bin)
install(CODE "
  get_filename_component(zk_prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
  file(RPATH_CHANGE FILE \"\$ENV{DESTDIR}\${zk_prefix}/bin/zendrik-setup\"
       OLD_RPATH \"${ZK_RUNPATH_PLACEHOLDER}\" NEW_RPATH \"\${zk_prefix}/${ZK_PRIVATE_LIBDIR}\")")
install(TARGETS zendrik-report LIBRARY DESTINATION ${ZK_PRIVATE_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zendrik-setup.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/skin/skin/logo.png DESTINATION share/pixmaps RENAME zendrik-setup.png)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/zendrik-setup)

# The changelog's newest entry names the version being packaged.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog ZK_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT ZK_CHANGELOG_HEAD MATCHES "^zendrik-setup \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${ZK_CHANGELOG_HEAD}\", "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()

# Compressed as Debian wants them: the most, and without a time stamp, so
# that two builds give the same bytes.
set(ZK_GZIP gzip -9 -n -k -f)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${ZK_GZIP} ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
# The manual page is the installer's --help and --version, as help2man
# lays them out: it can never say other than what the program does.
find_program(ZK_HELP2MAN help2man)
if(ZK_HELP2MAN)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/zendrik-setup.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            ${ZK_HELP2MAN} --no-info --no-discard-stderr --section=1
            "--name=online installer for the Zendrik product"
            --output=${CMAKE_BINARY_DIR}/packaging/zendrik-setup.1 $<TARGET_FILE:zendrik-setup>
    COMMAND ${ZK_GZIP} ${CMAKE_BINARY_DIR}/packaging/zendrik-setup.1
    DEPENDS zendrik-setup
    VERBATIM)
  add_custom_target(zendrik-setup-docs ALL
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${CMAKE_BINARY_DIR}/packaging/zendrik-setup.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/zendrik-setup.1.gz DESTINATION share/man/man1)
else()
  message(WARNING "help2man is missing: the package will have no manual page (scripts/install-deps installs it)")
  add_custom_target(zendrik-setup-docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
endif()
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/zendrik-setup)

set(CPACK_PACKAGE_NAME zendrik-setup)
set(CPACK_PACKAGE_VENDOR "Zendrik")
set(CPACK_PACKAGE_CONTACT "Zendrik <setup@zendrik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "online installer for the Zendrik product")
set(CPACK_PACKAGE_DESCRIPTION
    "Fetches the product's setup program from the fastest download address, checks
its MD5 and runs it silently into the chosen folder: with a window, or
unattended (zendrik-setup --unattended --accept-license).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package ships the programs without their debugging information.
set(CPACK_STRIP_FILES ON)
# The dependencies come from the shared libraries the programs link; the
# reporting library is found in the package itself through the RUNPATH.
find_program(ZK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libgtk-3-0, libcairo2, libpango-1.0-0, libglib2.0-0, libcurl4, libssl3, libtinyxml2-9, libzip4")
endif()
include(CPack)
