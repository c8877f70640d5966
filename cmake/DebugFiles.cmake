# quenvaro_separate_debug_info(<target>...)
# leaves each target's output file without debug information and keeps that information in
# "<file>.debug" beside it, linked by name, so a crash in a shipped program can still be read.
# It runs as part of the target's own build step: whatever uses the target's file (the
# installer's payload and its digests) gets the lean file.
function(quenvaro_separate_debug_info)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "No objcopy found for ${CMAKE_SYSTEM_PROCESSOR}: install the mingw-w64 binutils (scripts/setup)")
  endif()
  foreach(target IN LISTS ARGN)
    # The link to the debug file names it without a folder, so both commands run beside it.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
              $<TARGET_FILE_NAME:${target}>
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      COMMENT "Moving the debug information of $<TARGET_FILE_NAME:${target}> into $<TARGET_FILE_NAME:${target}>.debug"
      VERBATIM)
  endforeach()
endfunction()
