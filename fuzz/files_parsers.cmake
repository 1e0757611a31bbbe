# Files a user edits or brings: the INI editor, k3plan's draw lines; and the updater's
# checks of the download server's replies and of the release's signature file.
add_k3_fuzzer(ini_round_trip_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IniRoundTripFuzz.cpp DEPS k3::settings)
add_k3_fuzzer(draw_lines_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DrawLinesFuzz.cpp ${PROJECT_SOURCE_DIR}/tools/k3plan/DrawLines.cpp
  DEPS k3::settings k3::plan k3::data k3::text)
add_k3_fuzzer(updater_reply_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UpdaterReplyFuzz.cpp DEPS k3::updater_logic)
add_k3_fuzzer(release_signature_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ReleaseSignatureFuzz.cpp DEPS k3::updater_logic)
