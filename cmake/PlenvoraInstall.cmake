# What `cmake --install` puts under the prefix: the tool and the demo with its logo, the texture
# layer's headers (under include/plenvora, keeping the folder paths the includes use) and its
# static libraries, the CMake package with namespaced targets, plenvora.pc, the man page and the
# bash completion. Included from the top CMakeLists.txt after every layer is defined.
include(CMakePackageConfigHelpers)

# The texture layer and every library below it, lowest first; the export name is the folder's.
set(PLENVORA_PACKAGE_LIBRARIES api base dxt bcn astc pixel imageio platform texload)
set(PLENVORA_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Plenvora")

# The headers use C++20 (span, string_view, designated initialisers), so consumers get it too.
target_compile_features(plenvora_api INTERFACE cxx_std_20)

set(packageTargets "")
foreach(layer IN LISTS PLENVORA_PACKAGE_LIBRARIES)
  set_target_properties(plenvora_${layer} PROPERTIES EXPORT_NAME ${layer})
  # The source root on the include path becomes include/plenvora once installed.
  get_target_property(includeDirs plenvora_${layer} INTERFACE_INCLUDE_DIRECTORIES)
  if(includeDirs)
    list(FIND includeDirs "${CMAKE_SOURCE_DIR}" sourceRoot)
    if(sourceRoot GREATER_EQUAL 0)
      list(REMOVE_AT includeDirs ${sourceRoot})
      list(INSERT includeDirs ${sourceRoot} "$<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>"
                  "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/plenvora>")
      set_target_properties(plenvora_${layer} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includeDirs}")
    endif()
  endif()
  add_library(Plenvora::${layer} ALIAS plenvora_${layer})
  list(APPEND packageTargets plenvora_${layer})
  # The SDL backend's own headers include SDL's, which the package does not ask consumers to have.
  install(DIRECTORY ${layer}/ DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/plenvora/${layer}" FILES_MATCHING PATTERN "*.h"
          PATTERN "sdl_*.h" EXCLUDE)
endforeach()
set_target_properties(plenvora-tex PROPERTIES EXPORT_NAME tex)
add_executable(Plenvora::tex ALIAS plenvora-tex)

install(TARGETS ${packageTargets} plenvora-tex EXPORT PlenvoraTargets
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS plenvora RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES assets/logo.jpg DESTINATION "${CMAKE_INSTALL_DATADIR}/plenvora")

install(EXPORT PlenvoraTargets NAMESPACE Plenvora:: DESTINATION "${PLENVORA_CMAKE_DIR}")
configure_package_config_file(cmake/PlenvoraConfig.cmake.in "${CMAKE_BINARY_DIR}/package/PlenvoraConfig.cmake"
                              INSTALL_DESTINATION "${PLENVORA_CMAKE_DIR}")
write_basic_package_version_file("${CMAKE_BINARY_DIR}/package/PlenvoraConfigVersion.cmake"
                                 COMPATIBILITY SameMinorVersion)
install(FILES "${CMAKE_BINARY_DIR}/package/PlenvoraConfig.cmake"
              "${CMAKE_BINARY_DIR}/package/PlenvoraConfigVersion.cmake" cmake/PlenvoraTextures.cmake
        DESTINATION "${PLENVORA_CMAKE_DIR}")
# In a project that adds this source tree as a subdirectory the function works on the alias above.
include(cmake/PlenvoraTextures.cmake)

# plenvora.pc finds its prefix from its own folder, so the package stays relocatable.
file(RELATIVE_PATH PLENVORA_PC_PREFIX_FROM_PCDIR "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" PLENVORA_PC_PREFIX_FROM_PCDIR "${PLENVORA_PC_PREFIX_FROM_PCDIR}")
set(PLENVORA_PC_LIBS "")
foreach(layer IN LISTS PLENVORA_PACKAGE_LIBRARIES)
  set(PLENVORA_PC_LIBS "-lplenvora_${layer} ${PLENVORA_PC_LIBS}")  # highest first: the static link order
endforeach()
string(STRIP "${PLENVORA_PC_LIBS}" PLENVORA_PC_LIBS)
list(TRANSFORM CMAKE_DL_LIBS PREPEND "-l" OUTPUT_VARIABLE PLENVORA_PC_DL_LIBS)  # dlopen, for the window stand-in
string(JOIN " " PLENVORA_PC_DL_LIBS ${PLENVORA_PC_DL_LIBS})
configure_file(cmake/plenvora.pc.in "${CMAKE_BINARY_DIR}/package/plenvora.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/package/plenvora.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(FILES packaging/plenvora-tex.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES packaging/plenvora-tex.bash-completion DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME plenvora-tex)
