# Bike pictures: every picture the catalogue names (bikeUI icon, sprite,
# curSprite, unlockSprite) becomes ui/<name>.png in the generated assets,
# rendered on the CPU from the bike's own models by kestrio_bikepics.
add_executable(kestrio_bikepics
  ${CMAKE_CURRENT_SOURCE_DIR}/bikepics.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Model.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Assets.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/BuildTree.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Math.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/Log.cpp)
target_include_directories(kestrio_bikepics PRIVATE ${CMAKE_SOURCE_DIR}/src)
# Reads the source assets only: the pictures must not depend on a previous build.
target_compile_definitions(kestrio_bikepics PRIVATE
  KESTRIO_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets" GLM_FORCE_SILENT_WARNINGS)
target_compile_options(kestrio_bikepics PRIVATE -O2)  # stays quick in Debug builds too
target_link_libraries(kestrio_bikepics PRIVATE PkgConfig::SDL2 nlohmann_json::nlohmann_json glm::glm)

set(KESTRIO_CATALOGUE ${CMAKE_SOURCE_DIR}/assets/catalogue.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTRIO_CATALOGUE})
file(READ ${KESTRIO_CATALOGUE} KESTRIO_CATALOGUE_TEXT)
string(JSON KESTRIO_BIKE_COUNT LENGTH ${KESTRIO_CATALOGUE_TEXT} bikeUI)
set(KESTRIO_BIKE_PICTURES "")
if(KESTRIO_BIKE_COUNT GREATER 0)
  math(EXPR last "${KESTRIO_BIKE_COUNT} - 1")
  foreach(i RANGE ${last})
    foreach(field icon sprite curSprite unlockSprite)
      string(JSON name ERROR_VARIABLE missing GET ${KESTRIO_CATALOGUE_TEXT} bikeUI ${i} ${field})
      if(NOT missing AND name)
        list(APPEND KESTRIO_BIKE_PICTURES ${KESTRIO_GENERATED_ASSETS}/ui/${name}.png)
      endif()
    endforeach()
  endforeach()
endif()
file(GLOB KESTRIO_BIKE_MODELS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/models/bikes/*.mdl)
add_custom_command(
  OUTPUT ${KESTRIO_BIKE_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E env --unset=KESTRIO_ASSETS $<TARGET_FILE:kestrio_bikepics> ${KESTRIO_GENERATED_ASSETS}/ui
  DEPENDS kestrio_bikepics ${KESTRIO_CATALOGUE} ${KESTRIO_BIKE_MODELS}
  COMMENT "Rendering bike pictures"
  VERBATIM)
list(APPEND KESTRIO_ASSET_OUTPUTS ${KESTRIO_BIKE_PICTURES})
