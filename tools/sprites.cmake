# Interface sprites: every assets/ui/*.svg becomes ui/<name>.png in the
# generated assets, rasterized at its own size by rsvg-convert.
find_program(KESTRIO_RSVG_CONVERT rsvg-convert REQUIRED)
file(GLOB KESTRIO_UI_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/ui/*.svg)
foreach(svg ${KESTRIO_UI_SVGS})
  get_filename_component(name ${svg} NAME_WE)
  set(png ${KESTRIO_GENERATED_ASSETS}/ui/${name}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIO_GENERATED_ASSETS}/ui
    COMMAND ${KESTRIO_RSVG_CONVERT} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Sprite ${name}"
    VERBATIM)
  list(APPEND KESTRIO_ASSET_OUTPUTS ${png})
endforeach()
