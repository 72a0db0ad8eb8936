# The skin package: skin/ packed into a deflate ZIP by zk-skin-pack, checked
# by zk-skin-check (every layout and language file must parse, with no
# unknown control, attribute or include; the build fails otherwise), and
# linked into zk_skin_package through an assembler .incbin, in a section of
# its own (.zk_skin) that the program reads from its own file and that
# zk-skin-pack --into replaces in a built file.
enable_language(ASM)

set(ZK_SKIN_DIR ${CMAKE_SOURCE_DIR}/skin)
set(ZK_SKIN_ZIP ${CMAKE_CURRENT_BINARY_DIR}/skin_package.zip)
set(ZK_SKIN_CHECKED ${CMAKE_CURRENT_BINARY_DIR}/skin_package.checked)
file(GLOB_RECURSE ZK_SKIN_FILES CONFIGURE_DEPENDS ${ZK_SKIN_DIR}/*)

# The package is packed from a copy of skin/ whose configuration block
# carries the MD5 of the demo product's setup program (zk-fake-setup of this
# build), which the demo environment serves.
set(ZK_SKIN_STAGED ${CMAKE_CURRENT_BINARY_DIR}/skin_staged)
add_custom_command(OUTPUT ${ZK_SKIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZK_SKIN_STAGED}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZK_SKIN_DIR} ${ZK_SKIN_STAGED}
  COMMAND ${CMAKE_COMMAND} -DSETUP=$<TARGET_FILE:zk-fake-setup> -DBLOCK=${ZK_SKIN_STAGED}/configure/configure.xml
          -P ${CMAKE_SOURCE_DIR}/cmake/demo_digest.cmake
  COMMAND zk-skin-pack ${ZK_SKIN_STAGED} ${ZK_SKIN_ZIP}
  DEPENDS zk-skin-pack zk-fake-setup ${ZK_SKIN_FILES} ${CMAKE_SOURCE_DIR}/cmake/demo_digest.cmake
  COMMENT "Packing the skin package"
  VERBATIM)
add_custom_command(OUTPUT ${ZK_SKIN_CHECKED}
  COMMAND zk-skin-check ${ZK_SKIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E touch ${ZK_SKIN_CHECKED}
  DEPENDS zk-skin-check ${ZK_SKIN_ZIP}
  COMMENT "Checking the layouts and language files of the skin package"
  VERBATIM)
add_custom_target(zk_skin_package_checked DEPENDS ${ZK_SKIN_CHECKED})

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/embedded/skin_package.S.in ${CMAKE_CURRENT_BINARY_DIR}/skin_package.S @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/skin_package.S PROPERTIES OBJECT_DEPENDS ${ZK_SKIN_ZIP})
add_library(zk_skin_package STATIC
  ${CMAKE_CURRENT_BINARY_DIR}/skin_package.S
  ${CMAKE_CURRENT_SOURCE_DIR}/embedded/embedded_package.cpp)
add_dependencies(zk_skin_package zk_skin_package_checked)
target_link_libraries(zk_skin_package PUBLIC zk_kit PRIVATE zk_warnings)
