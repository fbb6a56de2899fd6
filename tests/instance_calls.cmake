# Singletons reached from another folder are the wiring the scene set-ups
# and the app should hand down instead. This keeps their number from growing:
#
#   cmake -DSRC=path/to/src -DLIMIT=N -P instance_calls.cmake
#
# A call is `Name::Instance()` where Name's header (src/<folder>/Name.h) sits
# in another folder than the calling file. Fails above LIMIT, listing them;
# lower LIMIT when calls are wired away.
cmake_minimum_required(VERSION 3.25)

if(NOT SRC OR NOT DEFINED LIMIT)
  message(FATAL_ERROR "give -DSRC=the src folder and -DLIMIT=the most calls allowed")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

file(GLOB headers RELATIVE ${SRC} ${SRC}/*/*.h)
foreach(h IN LISTS headers)
  get_filename_component(name "${h}" NAME_WE)
  get_filename_component(folder "${h}" DIRECTORY)
  set(home_${name} "${folder}")
endforeach()

set(calls "")
set(count 0)
file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
foreach(path IN LISTS sources)
  string(FIND "${path}" "/" slash)
  if(slash EQUAL -1)
    set(folder ".")
  else()
    string(SUBSTRING "${path}" 0 ${slash} folder)
  endif()
  file(READ ${SRC}/${path} text)
  string(REGEX MATCHALL "[A-Z][A-Za-z0-9_]+::[Ii]nstance\\(\\)" found "${text}")
  foreach(call IN LISTS found)
    string(REGEX REPLACE "::.*" "" name "${call}")
    if(DEFINED home_${name} AND NOT home_${name} STREQUAL folder)
      math(EXPR count "${count} + 1")
      list(APPEND calls "src/${path}: ${name}")
    endif()
  endforeach()
endforeach()

if(count GREATER LIMIT)
  list(JOIN calls "\n  " listed)
  message(FATAL_ERROR "${count} singleton calls across folders, more than ${LIMIT}; hand the new ones down "
                      "from the scene set-up or the app instead:\n  ${listed}")
endif()
message(STATUS "${count} singleton calls across folders (at most ${LIMIT})")
