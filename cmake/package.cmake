# What `cmake --install` puts in place and what the .deb carries: the
# installer, the reporting library beside it in a private folder (found
# through the installer's RUNPATH, relative to the installer's own place, so
# any prefix works), a desktop entry and its icon. The programs for tests
# and development (zk-fetch, zk-services, zk-fake-setup, ...) stay out.
#
#   cmake --install BUILD --prefix P      P/bin/zendrik-setup,
#                                         P/lib/<arch>/zendrik-setup/libzendrik-report.so,
#                                         P/share/applications/zendrik-setup.desktop,
#                                         P/share/pixmaps/zendrik-setup.png
#   cd BUILD && cpack -G DEB              zendrik-setup_<version>_<arch>.deb

# A private folder of the package's own (on Debian below the multiarch
# folder), which the dynamic linker's cache never lists: the package needs
# no ldconfig run.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ZK_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/zendrik-setup)
else()
  set(ZK_PRIVATE_LIBDIR lib/zendrik-setup)
endif()

set_target_properties(zendrik-setup PROPERTIES INSTALL_RPATH "\$ORIGIN/../${ZK_PRIVATE_LIBDIR}")
install(TARGETS zendrik-setup RUNTIME DESTINATION bin)
install(TARGETS zendrik-report LIBRARY DESTINATION ${ZK_PRIVATE_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zendrik-setup.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/skin/skin/logo.png DESTINATION share/pixmaps RENAME zendrik-setup.png)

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
