# zk_folder_headers(TARGET FOLDER [SCOPE]): the headers of src/FOLDER become
# reachable as "FOLDER/file.h" for TARGET and, with the default scope PUBLIC,
# for every target that links TARGET, and for no other. Each folder has an
# include root of its own (a link named FOLDER in the build tree), so an
# include of a folder that a library does not link fails to build instead of
# quietly adding a dependency.
function(zk_folder_headers target folder)
  set(scope PUBLIC)
  if(ARGC GREATER 2)
    set(scope ${ARGV2})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  # Made at every configure (an existing link is replaced), so a build folder
  # never keeps a link into another checkout's sources.
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()
