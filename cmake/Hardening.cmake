# The hardening a Debian package is built with (what dpkg-buildflags gives
# with hardening=+all), for the shipped game in optimised builds: fortified
# libc calls, stack protector, read-only relocations bound at start, PIE.
# Paths of the trees are mapped away so the binary does not name them.
include(CheckPIESupported)
check_pie_supported()
set(KESTRIO_SHIPPED_TARGETS kestrio_game kestrio kestrio_installed)
set_target_properties(${KESTRIO_SHIPPED_TARGETS} PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(NOT KESTRIO_FUZZ)  # the sanitizers bring their own checks
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  foreach(target ${KESTRIO_SHIPPED_TARGETS})
    target_compile_options(${target} PRIVATE
      "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>"
      -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
  endforeach()
  target_link_options(kestrio PRIVATE "$<${optimised}:-Wl,-z,relro;-Wl,-z,now>")
  target_link_options(kestrio_installed PRIVATE "$<${optimised}:-Wl,-z,relro;-Wl,-z,now>")
endif()
