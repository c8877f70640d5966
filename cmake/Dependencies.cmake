# base.dll and 7zdec.dll are built by deps/build (outside CMake, cached across clones);
# here they are only placed beside the programs. base-ltc.dll (LibTomCrypt) goes beside them
# for bench_sqlite and for test_base_dll's files written by one build and read by the other:
# no program loads it and nothing ships it.
foreach(dep base.dll base-ltc.dll 7zdec.dll)
  if(NOT EXISTS "${QUENVARO_DEPS_DIR}/${dep}")
    message(FATAL_ERROR "${dep} is missing from ${QUENVARO_DEPS_DIR}: run deps/build ${QUENVARO_DEPS_DIR} first")
  endif()
endforeach()
foreach(dep base.dll base-ltc.dll 7zdec.dll)
  configure_file("${QUENVARO_DEPS_DIR}/${dep}" "${CMAKE_BINARY_DIR}/${dep}" COPYONLY)
endforeach()
