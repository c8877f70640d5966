# base.dll and 7zdec.dll are built by deps/build (outside CMake, cached across clones);
# here they are only placed beside the programs.
foreach(dep base.dll 7zdec.dll)
  if(NOT EXISTS "${QUENVARO_DEPS_DIR}/${dep}")
    message(FATAL_ERROR "${dep} is missing from ${QUENVARO_DEPS_DIR}: run deps/build ${QUENVARO_DEPS_DIR} first")
  endif()
  configure_file("${QUENVARO_DEPS_DIR}/${dep}" "${CMAKE_BINARY_DIR}/${dep}" COPYONLY)
endforeach()
