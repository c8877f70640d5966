# quenvaro_delay_load(<target> <library>...)
# links <target> against delay-load import libraries of the given system libraries (names as
# "-l" takes them: winhttp, version, ...): the program loads each on its first call through the
# delay-load helper, after its start-up has restricted where libraries come from, instead of
# when it starts, when Windows would look for it in the program's folder first. They shadow the
# toolchain's import libraries of the same name for that target only.
find_program(QUENVARO_DLLTOOL ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool REQUIRED)
function(quenvaro_delay_load target)
  set(carpeta ${CMAKE_BINARY_DIR}/retardadas/${target})
  set(salidas)
  foreach(biblioteca IN LISTS ARGN)
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${biblioteca}.a
                    OUTPUT_VARIABLE importacion OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${importacion}")
      message(FATAL_ERROR "No import library lib${biblioteca}.a in the toolchain")
    endif()
    set(salida ${carpeta}/lib${biblioteca}.a)
    add_custom_command(OUTPUT ${salida}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${carpeta}
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/biblioteca-retardada ${CMAKE_NM} ${QUENVARO_DLLTOOL} ${importacion}
              ${biblioteca}.dll ${salida}
      DEPENDS ${PROJECT_SOURCE_DIR}/cmake/biblioteca-retardada ${importacion}
      COMMENT "Delay-load import library of ${biblioteca}.dll for ${target}"
      VERBATIM)
    list(APPEND salidas ${salida})
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY QUENVARO_RETARDADAS ${ARGN})
  add_custom_target(${target}_retardadas DEPENDS ${salidas})
  add_dependencies(${target} ${target}_retardadas)
  target_link_directories(${target} BEFORE PRIVATE ${carpeta})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${salidas})
endfunction()

# quenvaro_check_imports(<target> <library>...)
# fails the target's build when its file imports at start any library but the given ones.
function(quenvaro_check_imports target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/comprobar-importaciones ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}> ${ARGN}
    COMMENT "Checking the libraries ${target} imports at start"
    VERBATIM)
endfunction()

# quenvaro_check_links(<target>)
# fails the target's build when its file (as it ships: call it after
# quenvaro_separate_debug_info) imports an entry that the library, as Wine installs it for this
# processor, does not export, or when a slot of a library it loads on first use would not lead to
# the code that loads it. Nothing is run, so a machine that cannot run the file checks it too.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(bibliotecas_wine /usr/lib/i386-linux-gnu/wine/i386-windows)
else()
  set(bibliotecas_wine /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
endif()
find_path(QUENVARO_WINE_BIBLIOTECAS kernel32.dll PATHS ${bibliotecas_wine} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUENVARO_WINE_BIBLIOTECAS)
  message(FATAL_ERROR "No Windows libraries of Wine for ${CMAKE_SYSTEM_PROCESSOR}: install Wine (scripts/setup)")
endif()
set(QUENVARO_COMPROBAR_ENLACES ${PROJECT_SOURCE_DIR}/cmake/comprobar-enlaces ${CMAKE_NM} ${QUENVARO_WINE_BIBLIOTECAS})
function(quenvaro_check_links target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QUENVARO_COMPROBAR_ENLACES} $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
            "$<TARGET_PROPERTY:${target},QUENVARO_RETARDADAS>"
    COMMAND_EXPAND_LISTS
    COMMENT "Checking that every entry $<TARGET_FILE_NAME:${target}> imports resolves"
    VERBATIM)
endfunction()

# quenvaro_check_file_links(<file>...)
# the same check, at once, of files the build takes in as they are (what deps/build makes): each
# is stripped, so it is its own symbols file, and loads no library on first use.
function(quenvaro_check_file_links)
  foreach(archivo IN LISTS ARGN)
    execute_process(COMMAND ${QUENVARO_COMPROBAR_ENLACES} ${archivo} ${archivo} RESULT_VARIABLE resultado)
    if(NOT resultado EQUAL 0)
      message(FATAL_ERROR "${archivo} does not pass the link check (above)")
    endif()
  endforeach()
endfunction()
