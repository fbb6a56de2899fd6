# The folders under src/ stack in layers, lowest first. A file may include
# its own folder and any folder in a lower layer; folders of one layer do not
# include each other. docs/architecture.md draws the same stack.
#
#   cmake -DSRC=path/to/src -P include_layers.cmake
#
# Fails listing every include that reaches up (or sideways), and every
# folder under src/ the table does not place.
set(KESTRIO_LAYERS
  platform
  data
  services
  sim
  flow
  presentation
  "hud|menu|diagnostics"
  scenes
  app)

cmake_minimum_required(VERSION 3.25)

if(NOT SRC)
  message(FATAL_ERROR "give -DSRC=the src folder")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

# Folders of one layer are joined by '|'.
set(rank 0)
foreach(layer IN LISTS KESTRIO_LAYERS)
  string(REPLACE "|" ";" folders "${layer}")
  foreach(f IN LISTS folders)
    set(rank_${f} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
# main.cpp sits on top of everything.
set(rank_. ${rank})

set(problems "")
file(GLOB children RELATIVE ${SRC} ${SRC}/*)
foreach(child IN LISTS children)
  if(IS_DIRECTORY ${SRC}/${child} AND NOT DEFINED rank_${child})
    list(APPEND problems "src/${child}/ is in no layer")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
foreach(path IN LISTS sources)
  string(FIND "${path}" "/" slash)
  if(slash EQUAL -1)
    set(from ".")
  else()
    string(SUBSTRING "${path}" 0 ${slash} from)
  endif()
  if(NOT DEFINED rank_${from})
    continue()
  endif()
  file(STRINGS ${SRC}/${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"([^/\"]+)/")
      continue()
    endif()
    set(to ${CMAKE_MATCH_1})
    if(to STREQUAL from OR NOT DEFINED rank_${to})
      continue()
    endif()
    if(rank_${to} LESS rank_${from})
      continue()
    endif()
    set(edge "src/${path} -> ${to}")
    if(rank_${to} EQUAL rank_${from})
      list(APPEND problems "${edge}: ${from}/ and ${to}/ are one layer, neither includes the other")
    else()
      list(APPEND problems "${edge}: ${to}/ is above ${from}/")
    endif()
  endforeach()
endforeach()

if(problems)
  list(REMOVE_DUPLICATES problems)
  list(LENGTH problems n)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${n} include(s) against the layers:\n  ${text}")
endif()
message(STATUS "includes follow the layers")
