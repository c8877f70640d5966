# Every .exe test runs under Wine in a prefix of its own run, made for this build's bitness;
# window tests also get an X display.
include(GoogleTest)

set(QUENVARO_HARNESS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUENVARO_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
configure_file(${QUENVARO_HARNESS_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
# Runs a program in a Wine prefix and user profile of its own (see the script).
set(QUENVARO_PREFIJO_NUEVO ${QUENVARO_HARNESS_DIR}/prefijo-nuevo)

# Every test of this build, and whatever Wine it starts (see wine-env), is of this build's bitness.
set(entorno_arq ${CMAKE_BINARY_DIR}/arq.cmake)
file(WRITE ${entorno_arq} "set(ENV{QUENVARO_ARQ} ${CMAKE_SYSTEM_PROCESSOR})\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${entorno_arq})

add_test(NAME harness.wine.start COMMAND ${QUENVARO_HARNESS_DIR}/prefix fresh ${QUENVARO_WINE_STATE})
add_test(NAME harness.wine.stop COMMAND ${QUENVARO_HARNESS_DIR}/prefix clean ${QUENVARO_WINE_STATE})
# The first start of a build makes the template with wineboot.
set_tests_properties(harness.wine.start PROPERTIES FIXTURES_SETUP wine LABELS harness TIMEOUT 600)
set_tests_properties(harness.wine.stop PROPERTIES FIXTURES_CLEANUP wine LABELS harness TIMEOUT 300)
# Each run starts with no second start listed (tests/harness/reintentos, at most a few a run) and no
# screenshot of an earlier run, so that the pictures in screenshots/ are this run's own.
add_test(NAME harness.reintentos.vaciar COMMAND ${QUENVARO_HARNESS_DIR}/reintentos vaciar ${QUENVARO_WINE_STATE})
add_test(NAME harness.screenshots.vaciar COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(harness.reintentos.vaciar harness.screenshots.vaciar PROPERTIES
                     FIXTURES_SETUP wine LABELS harness TIMEOUT 60)

add_test(NAME harness.xvfb.start COMMAND ${QUENVARO_HARNESS_DIR}/xvfb start ${QUENVARO_WINE_STATE})
add_test(NAME harness.xvfb.stop COMMAND ${QUENVARO_HARNESS_DIR}/xvfb stop ${QUENVARO_WINE_STATE})
set_tests_properties(harness.xvfb.start PROPERTIES FIXTURES_SETUP gui LABELS harness TIMEOUT 60)
set_tests_properties(harness.xvfb.stop PROPERTIES FIXTURES_CLEANUP gui LABELS harness TIMEOUT 60)

# The main of every test program: GoogleTest's, failing a test that meets an unscripted message box.
add_library(principalpruebas STATIC ${QUENVARO_HARNESS_DIR}/PrincipalPruebas.cpp)
target_link_libraries(principalpruebas PUBLIC runtime GTest::gtest)
# The headers nearly every test file reads, parsed once for all: GoogleTest's and Windows' took
# longer to compile than a test file's own code. Read from a precompiled header, GCC 12 no longer
# takes mingw-w64's <wchar.h> for a system header, and shows its false -Warray-bounds and
# -Wstringop-overread on the wmemcpy every std::wstring inlines.
target_precompile_headers(principalpruebas PRIVATE <gtest/gtest.h> <windows.h> <string> <vector> <functional>
                          <memory>)
target_compile_options(principalpruebas PUBLIC -Wno-array-bounds -Wno-stringop-overread)
function(quenvaro_cabecera_pruebas target)
  target_precompile_headers(${target} REUSE_FROM principalpruebas)
endfunction()

# The tree a machine does not test (scripts/build) is still compiled and linked whole; its test
# programs are not started after each link, and their cases are listed only if CTest runs them.
option(QUENVARO_LISTAR_AL_PROBAR "List the tests' cases when CTest runs them, not when they are built" OFF)
if(QUENVARO_LISTAR_AL_PROBAR)
  set(QUENVARO_DESCUBRIMIENTO PRE_TEST)
else()
  set(QUENVARO_DESCUBRIMIENTO POST_BUILD)
endif()

# quenvaro_limite(<timeout> <variable>) sets <variable> to the seconds a run is given before the
# runner stops its program itself (tests/harness/ejecucion): enough below the entry's CTest
# time-out that its output is shown and its prefix, display and servers cleaned before CTest
# would kill the runner.
function(quenvaro_limite timeout variable)
  math(EXPR limite "${timeout} - ${timeout} / 10 - 15")
  set(${variable} ${limite} PARENT_SCOPE)
endfunction()

# quenvaro_add_test(<name> SOURCES ... [LIBS ...] [GUI] [FIXTURES ...] [ENVIRONMENT ...]
#                   [SERIAL] [LOCKS ...] [PREFIJO_PROPIO] [TIMEOUT seconds])
# builds a GoogleTest program and registers each of its cases with CTest. SERIAL runs each case
# while no other test runs; LOCKS makes the cases take turns with every test holding one of
# those resources; PREFIJO_PROPIO runs each case in a Wine prefix and on an X display of its own
# (for a case that changes what a prefix or a display shares: settings, the foreground, the
# application bars, what a screenshot sees), so it needs neither.
function(quenvaro_add_test name)
  cmake_parse_arguments(ARG "GUI;SERIAL;PREFIJO_PROPIO" "TIMEOUT" "SOURCES;LIBS;FIXTURES;ENVIRONMENT;LOCKS" ${ARGN})
  # Listed at build time through wine-run, which names this build's bitness itself, and run by
  # CTest, which has it from arq.cmake: no wrapper process in front of each case.
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} principalpruebas GTest::gmock)
  quenvaro_cabecera_pruebas(${name})
  set(fixtures wine ${ARG_FIXTURES})
  set(labels unit)
  if(ARG_GUI)
    list(APPEND fixtures gui)
    set(labels gui)
  endif()
  if(ARG_PREFIJO_PROPIO)
    list(APPEND ARG_ENVIRONMENT QUENVARO_PREFIJO_PROPIO=1)
  endif()
  # About three times a case's time on 2 cores; the programs whose cases take longer say so.
  set(timeout 150)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  quenvaro_limite(${timeout} limite)
  list(APPEND ARG_ENVIRONMENT QUENVARO_LIMITE=${limite})
  gtest_discover_tests(${name} TEST_PREFIX "${name}." TEST_LIST ${name}_TESTS DISCOVERY_TIMEOUT 120
                       DISCOVERY_MODE ${QUENVARO_DESCUBRIMIENTO})
  # Discovered tests get their properties here: gtest_discover_tests cannot pass list values.
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${properties} "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    FIXTURES_REQUIRED [==[${fixtures}]==]\n"
    "    LABELS [==[${labels}]==]\n"
    "    ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]\n"
    "    RUN_SERIAL ${ARG_SERIAL}\n"
    "    RESOURCE_LOCK [==[${ARG_LOCKS}]==]\n"
    "    TIMEOUT ${timeout})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

# quenvaro_add_e2e_test(<name> [PARTES n] [FIXTURES ...] [TIMEOUT seconds] [COST seconds])
# runs the GoogleTest program <name>, whose cases run in order in one process, in a Wine prefix,
# user profile and display of its own (prefijo-nuevo), passing only on its own report of every
# case. With PARTES its cases are dealt out to n CTest entries ("<name>.parte<i>", GoogleTest's
# shards) that run side by side, each in a prefix of its own and judged by its own part's cases.
# COST gives each entry's usual seconds, so a run without timing data starts the longest first.
function(quenvaro_add_e2e_test name)
  cmake_parse_arguments(ARG "" "PARTES;TIMEOUT;COST" "FIXTURES" ${ARGN})
  quenvaro_cabecera_pruebas(${name})
  set(fixtures wine gui ${ARG_FIXTURES})
  set(partes 1)
  if(ARG_PARTES)
    set(partes ${ARG_PARTES})
  endif()
  quenvaro_limite(${ARG_TIMEOUT} limite)
  foreach(parte RANGE 1 ${partes})
    set(entrada ${name})
    set(entorno QUENVARO_PANTALLA_PROPIA=1 QUENVARO_LIMITE=${limite})
    if(partes GREATER 1)
      set(entrada ${name}.parte${parte})
      math(EXPR indice "${parte} - 1")
      list(APPEND entorno GTEST_TOTAL_SHARDS=${partes} GTEST_SHARD_INDEX=${indice})
    endif()
    add_test(NAME ${entrada}
      COMMAND ${QUENVARO_PREFIJO_NUEVO} ${QUENVARO_WINE_STATE} $<TARGET_FILE:${name}> --gtest_filter=*)
    set_tests_properties(${entrada} PROPERTIES FIXTURES_REQUIRED "${fixtures}" LABELS gui TIMEOUT ${ARG_TIMEOUT}
                         ENVIRONMENT "${entorno}")
    if(ARG_COST)
      set_tests_properties(${entrada} PROPERTIES COST ${ARG_COST})
    endif()
  endforeach()
endfunction()

# quenvaro_case_properties(<file> <case>... PROPERTIES <name> <value>...) sets single-valued
# properties of single discovered cases; <file> names the list CTest reads once it knows them. An
# ENVIRONMENT adds to the one the case's program gives it (its QUENVARO_LIMITE stays): CTest appends
# each ENVIRONMENT a test is given (tests/harness/probar-limites).
function(quenvaro_case_properties file)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PROPERTIES")
  set(path ${CMAKE_CURRENT_BINARY_DIR}/${file}.cmake)
  list(JOIN ARG_UNPARSED_ARGUMENTS "\n  " cases)
  list(JOIN ARG_PROPERTIES " " properties)
  file(WRITE ${path} "set_tests_properties(\n  ${cases}\n  PROPERTIES ${properties})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${path})
endfunction()
