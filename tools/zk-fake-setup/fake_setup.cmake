# zk-fake-setup, the stand-in for the product's setup program, with the demo
# product it installs (zk-demo-product) linked into it. Both build on their
# own (no project library, only the header-only descriptor owner of
# src/platform), since the setup is downloaded and run from elsewhere like a
# real one. Included from tools/CMakeLists.txt.
enable_language(ASM)

add_executable(zk-demo-product ${CMAKE_CURRENT_LIST_DIR}/zk_demo_product.cpp)
zk_folder_headers(zk-demo-product platform PRIVATE)
target_link_libraries(zk-demo-product PRIVATE zk_warnings)

# The product is installed under the process name of the package's
# configuration block, so the installer finds and starts it.
file(STRINGS ${CMAKE_SOURCE_DIR}/skin/configure/configure.xml ZK_PROCESS_NAME_LINE REGEX "name=\"Process_name\"")
string(REGEX REPLACE ".*text=\"([^\"]*)\".*" "\\1" ZK_DEMO_PRODUCT_NAME "${ZK_PROCESS_NAME_LINE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/skin/configure/configure.xml)

set(ZK_DEMO_PRODUCT_FILE ${CMAKE_CURRENT_BINARY_DIR}/zk-demo-product)
configure_file(${CMAKE_CURRENT_LIST_DIR}/demo_product.S.in ${CMAKE_CURRENT_BINARY_DIR}/demo_product.S @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/demo_product.S PROPERTIES OBJECT_DEPENDS ${ZK_DEMO_PRODUCT_FILE})

add_executable(zk-fake-setup ${CMAKE_CURRENT_LIST_DIR}/zk_fake_setup.cpp ${CMAKE_CURRENT_BINARY_DIR}/demo_product.S)
target_compile_definitions(zk-fake-setup PRIVATE ZK_DEMO_PRODUCT_NAME="${ZK_DEMO_PRODUCT_NAME}")
zk_folder_headers(zk-fake-setup platform PRIVATE)
target_link_libraries(zk-fake-setup PRIVATE zk_warnings)
add_dependencies(zk-fake-setup zk-demo-product)
