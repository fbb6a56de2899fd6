# Synthesized sound clips: tools/synth.cpp writes every WAV into Sounds/.
set(KESTRIO_SOUND_NAMES
  engine_idle engine_low engine_mid engine_high gear_shift crash
  mission_fail mission_complete coin near_pass timer_warning rail_scrape
  ambience ui_click ui_close ui_select music)

add_executable(kestrio_synth ${CMAKE_CURRENT_SOURCE_DIR}/synth.cpp ${CMAKE_SOURCE_DIR}/src/platform/WavFile.cpp)
target_include_directories(kestrio_synth PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(kestrio_synth PRIVATE -O2)  # stays quick in Debug builds too

set(KESTRIO_SOUND_FILES "")
foreach(name ${KESTRIO_SOUND_NAMES})
  list(APPEND KESTRIO_SOUND_FILES ${KESTRIO_GENERATED_ASSETS}/Sounds/${name}.wav)
endforeach()
add_custom_command(
  OUTPUT ${KESTRIO_SOUND_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRIO_GENERATED_ASSETS}/Sounds
  COMMAND kestrio_synth ${KESTRIO_GENERATED_ASSETS}/Sounds
  DEPENDS kestrio_synth
  COMMENT "Synthesizing sound clips"
  VERBATIM)
list(APPEND KESTRIO_ASSET_OUTPUTS ${KESTRIO_SOUND_FILES})

# Reviewer aid: prints length, peak and RMS of WAV files.
add_executable(kestrio_wavstat ${CMAKE_CURRENT_SOURCE_DIR}/wavstat.cpp ${CMAKE_SOURCE_DIR}/src/platform/WavFile.cpp)
target_include_directories(kestrio_wavstat PRIVATE ${CMAKE_SOURCE_DIR}/src)
