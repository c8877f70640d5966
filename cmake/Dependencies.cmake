# base.dll and 7zdec.dll are built by deps/build (outside CMake, cached across clones);
# here they are placed beside the programs, and their imports are checked as the programs' are:
# both ship. base-ltc.dll (LibTomCrypt) goes beside them when deps/build made it (for the tests
# and bench_sqlite; see scripts/build): test_base_dll reads in one build the files the other
# wrote. No program loads it and nothing ships it.
foreach(dep base.dll 7zdec.dll)
  if(NOT EXISTS "${QUENVARO_DEPS_DIR}/${dep}")
    message(FATAL_ERROR "${dep} is missing from ${QUENVARO_DEPS_DIR}: run deps/build ${QUENVARO_DEPS_DIR} first")
  endif()
endforeach()
foreach(dep base.dll base-ltc.dll 7zdec.dll)
  if(EXISTS "${QUENVARO_DEPS_DIR}/${dep}")
    configure_file("${QUENVARO_DEPS_DIR}/${dep}" "${CMAKE_BINARY_DIR}/${dep}" COPYONLY)
  endif()
endforeach()
quenvaro_check_file_links(${CMAKE_BINARY_DIR}/base.dll ${CMAKE_BINARY_DIR}/7zdec.dll)
