# Helpers shared by every folder's CMakeLists.txt.

# tarvolin_library(name SOURCES...): a static library of our own code.
function(tarvolin_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE ${TARVOLIN_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# tarvolin_embed(target MANIFEST file): embeds the resources a manifest lists into target.
# A manifest line is "TYPE NAME PATH" (PATH relative to the manifest, or starting with
# ${CMAKE_BINARY_DIR} for a file the build makes); a line starting with # is a comment.
function(tarvolin_embed target)
  cmake_parse_arguments(E "" "MANIFEST" "" ${ARGN})
  get_filename_component(manifest ${E_MANIFEST} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.d)
  # Files the build makes must be made before they are embedded.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  file(STRINGS ${manifest} made REGEX "^[^#]*[$][{]CMAKE_BINARY_DIR[}]")
  set(made_files)
  foreach(line IN LISTS made)
    string(REGEX REPLACE ".*[$][{]CMAKE_BINARY_DIR[}]" "${CMAKE_BINARY_DIR}" file "${line}")
    list(APPEND made_files ${file})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND rcembed ${manifest} ${out} ${dep} ${CMAKE_BINARY_DIR}
    DEPENDS rcembed ${manifest} ${made_files}
    DEPFILE ${dep}
    COMMENT "Embedding resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# tarvolin_test(name SOURCES... LIBS ...): a GoogleTest executable registered with ctest.
function(tarvolin_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TARVOLIN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # ctest lists each executable's tests before it runs any; a sanitized executable starting on a
  # busy machine took longer than the default 5 s, and the whole run stopped there.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  # The environment of every test found, set by a file read after the discovery's own: the
  # discovery hands its PROPERTIES on as one flat list, so that a property of several entries
  # kept only its first.
  set(environment "QT_QPA_PLATFORM=offscreen;TARVOLIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(settings ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${settings}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${settings})
endfunction()

# tarvolin_version_info(target): gives an executable the project's version data, which
# GetFileVersionInfo reads back from the file.
function(tarvolin_version_info target)
  string(REPLACE "." ";" parts ${TARVOLIN_VERSION})
  list(GET parts 0 major)
  list(GET parts 1 minor)
  list(GET parts 2 release)
  list(GET parts 3 build)
  math(EXPR TARVOLIN_VERSION_MS "(${major} << 16) | ${minor}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR TARVOLIN_VERSION_LS "(${release} << 16) | ${build}" OUTPUT_FORMAT HEXADECIMAL)
  set(TARVOLIN_VERSION_TARGET ${target})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.S)
  configure_file(${PROJECT_SOURCE_DIR}/resources/version/VersionInfo.S.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
