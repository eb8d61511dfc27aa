# The floors check: every folder of the program is one floor, and a source file
# may include headers of its own folder or of a lower floor only. An include
# that points up or sideways (one item including another) fails the build.
#
#   cmake -DROOT=<source dir> [-DSTAMP=<file>] -P cmake/VelmoraFloors.cmake
#
# platform/linux/ and platform/fake/ are the platform's backends: outside
# platform/ only the program's main may include the Linux one (tests may
# include both; they are not scanned). The fake is never included by the program.

include(${CMAKE_CURRENT_LIST_DIR}/VelmoraFloorTable.cmake)

if(NOT ROOT)
  message(FATAL_ERROR "VelmoraFloors: ROOT is not set")
endif()

set(folders ${VELMORA_FLOOR_FOLDERS})
foreach(folder floor IN ZIP_LISTS VELMORA_FLOOR_FOLDERS VELMORA_FLOOR_NUMBERS)
  set(floor_${folder} ${floor})
endforeach()

# The backend a path lies in ("linux", "fake"), or "".
function(ve_backend_of path out)
  if(path MATCHES "^platform/(linux|fake)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(violations "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(source IN LISTS sources)
    ve_backend_of(${source} source_backend)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "\"([^\"/]+)/([^\"]+)\"")
        continue()
      endif()
      set(target_folder ${CMAKE_MATCH_1})
      set(included "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
      if(NOT DEFINED floor_${target_folder})
        continue()
      endif()
      ve_backend_of(${included} included_backend)
      set(reason "")
      if(included_backend AND NOT included_backend STREQUAL source_backend)
        if(NOT (included_backend STREQUAL "linux" AND source STREQUAL "shell/main.cpp"))
          set(reason "the ${included_backend} backend is included only by its own files and the program's main")
        endif()
      elseif(NOT target_folder STREQUAL folder)
        if(NOT floor_${target_folder} LESS floor_${folder})
          if(floor_${target_folder} EQUAL floor_${folder})
            set(direction sideways)
          else()
            set(direction upward)
          endif()
          set(reason "${folder}/ (floor ${floor_${folder}}) may not include ${target_folder}/ (floor ${floor_${target_folder}}): ${direction}")
        endif()
      endif()
      if(reason)
        list(APPEND violations "${source}: includes \"${included}\": ${reason}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " listing)
  message(FATAL_ERROR "Includes that break the floors:\n  ${listing}\n"
          "Move what both sides need down a floor, or reach the higher floor through an interface below it.")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
