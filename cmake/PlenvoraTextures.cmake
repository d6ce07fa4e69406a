# plenvora_add_textures(TARGET name SOURCES image... [FORMAT fmt] [OUTPUT_DIR dir]
#                       [COMMAND convert|cook] [OPTIONS option...])
#
# Adds the custom target `name` (built by default) and one build step per image: Plenvora::tex
# runs `COMMAND image -o OUTPUT_DIR/STEM.dds [-f FORMAT] OPTIONS... -q`. Each output depends on
# its image and on the tool, so the build redoes only the textures whose image (or the tool)
# changed. COMMAND is convert (the texture loader, the default) or cook, used when asked and
# taking the same input and -o arguments. Relative SOURCES are read from the current source
# folder, a relative OUTPUT_DIR is in the current binary folder (default: textures). The target's
# PLENVORA_TEXTURES property lists the outputs, e.g. for install(FILES).
function(plenvora_add_textures)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;FORMAT;OUTPUT_DIR;COMMAND" "SOURCES;OPTIONS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "plenvora_add_textures: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TARGET)
    message(FATAL_ERROR "plenvora_add_textures: TARGET name is required")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "plenvora_add_textures(${arg_TARGET}): SOURCES lists no image")
  endif()
  if(NOT TARGET Plenvora::tex)
    message(FATAL_ERROR "plenvora_add_textures(${arg_TARGET}): the tool Plenvora::tex is not defined")
  endif()
  if(NOT arg_COMMAND)
    set(arg_COMMAND convert)
  endif()
  if(NOT arg_COMMAND MATCHES "^(convert|cook)$")
    message(FATAL_ERROR "plenvora_add_textures(${arg_TARGET}): COMMAND is convert or cook, not '${arg_COMMAND}'")
  endif()
  if(NOT arg_OUTPUT_DIR)
    set(arg_OUTPUT_DIR textures)
  endif()
  cmake_path(ABSOLUTE_PATH arg_OUTPUT_DIR BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  set(formatArgs "")
  if(arg_FORMAT)
    set(formatArgs -f "${arg_FORMAT}")
  endif()

  set(outputs "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE input)
    cmake_path(GET input STEM LAST_ONLY stem)
    set(output "${arg_OUTPUT_DIR}/${stem}.dds")
    if(output IN_LIST outputs)
      message(FATAL_ERROR "plenvora_add_textures(${arg_TARGET}): two images would both become ${output}")
    endif()
    list(APPEND outputs "${output}")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${arg_OUTPUT_DIR}"
      COMMAND Plenvora::tex ${arg_COMMAND} "${input}" -o "${output}" ${formatArgs} ${arg_OPTIONS} -q
      DEPENDS "${input}" Plenvora::tex "$<TARGET_FILE:Plenvora::tex>"
      COMMENT "Texture ${stem}.dds from ${source}"
      VERBATIM)
  endforeach()
  add_custom_target(${arg_TARGET} ALL DEPENDS ${outputs})
  set_target_properties(${arg_TARGET} PROPERTIES PLENVORA_TEXTURES "${outputs}")
endfunction()
