# The version is written once, in project(); the revision comes from git when the source is a
# checkout and stays empty otherwise (a source archive). Both reach the code through one
# configured header, included by tools/version.cpp alone so a new revision recompiles one file.
set(PLENVORA_REVISION "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${CMAKE_SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" describe --always --dirty
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    OUTPUT_VARIABLE PLENVORA_REVISION
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_version.h.in" "${CMAKE_BINARY_DIR}/generated/tools/build_version.h"
               @ONLY)
