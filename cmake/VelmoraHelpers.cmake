# Shared build helpers.

set(VELMORA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)

# The floors check (cmake/VelmoraFloors.cmake) runs before any library is
# compiled and again whenever a source file changes; an include that points up
# or sideways fails the build.
include(${CMAKE_CURRENT_LIST_DIR}/VelmoraFloorTable.cmake)
set(floor_globs "")
foreach(folder IN LISTS VELMORA_FLOOR_FOLDERS)
  list(APPEND floor_globs ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
endforeach()
file(GLOB_RECURSE VELMORA_FLOOR_SOURCES CONFIGURE_DEPENDS ${floor_globs})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/floors.stamp
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${CMAKE_BINARY_DIR}/floors.stamp
          -P ${CMAKE_SOURCE_DIR}/cmake/VelmoraFloors.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/VelmoraFloors.cmake ${CMAKE_SOURCE_DIR}/cmake/VelmoraFloorTable.cmake
          ${VELMORA_FLOOR_SOURCES}
  COMMENT "Checking that every include keeps to its floor"
  VERBATIM)
add_custom_target(ve_floors DEPENDS ${CMAKE_BINARY_DIR}/floors.stamp)

# ve_autogen_follows_sources(TARGET sources...)
# With Ninja, CMake 3.25 reruns AUTOMOC only when a file it scanned last time
# changes, not when the target's globbed source list changes, so a header added
# by a pull or merge would never be moc'ed. The list is written to a header of
# the target (rewritten only when it changes); AUTOMOC scans it, so a changed
# list makes it run again.
function(ve_autogen_follows_sources target)
  list(SORT ARGN)
  string(REPLACE ";" "\n" listing "${ARGN}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.h)
  file(CONFIGURE OUTPUT ${file} CONTENT "// The sources of ${target}, for AUTOMOC.\n/*\n${listing}\n*/\n" @ONLY)
  target_sources(${target} PRIVATE ${file})
endfunction()

# ve_subsystem(NAME [DEPENDS libs...] [EXCLUDE regexes...])
# Builds every .cpp file of the current folder (recursively, but not tests) into
# the static library ve_NAME. A file named main.cpp is left out: it belongs to an
# executable. Adding a source file needs no change here. DEPENDS names the
# libraries of the lower floors that the folder includes, and nothing else:
# each library's objects are linked on their own with only those libraries
# (ve_link_check), so a call upward or sideways fails to link.
function(ve_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(ve_${name} STATIC ${sources})
  ve_autogen_follows_sources(ve_${name} ${sources})
  target_include_directories(ve_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(ve_${name} PRIVATE ${VELMORA_WARNINGS})
  target_link_libraries(ve_${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg ${ARG_DEPENDS})
  add_dependencies(ve_${name} ve_floors)
  ve_link_check(ve_${name})
endfunction()

# ve_link_check(LIBRARY): links every object of the library, whether anything
# calls it or not, with only the libraries it names (and theirs). A call into a
# floor the library does not link, or into a sideways library, leaves a symbol
# undefined and fails the build here, even where the whole program would link.
function(ve_link_check library)
  add_executable(${library}_linkcheck ${CMAKE_SOURCE_DIR}/cmake/VelmoraLinkCheck.cpp)
  target_link_libraries(${library}_linkcheck PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  set_target_properties(${library}_linkcheck PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/linkcheck)
endfunction()

# ve_link_all(TARGET): link the whole program (the shell, which brings every
# floor below it in order) and the Linux platform into an executable.
function(ve_link_all target)
  target_link_libraries(${target} PRIVATE ve_shell ve_platform_linux ve_resources)
endfunction()
