# The text-editing model's sources, in one list for the host's build and the fuzzing build,
# which compiles them alone (without the GLFW-bound host): a file added here reaches both.
set(FERROWIND_TEXTINPUT_MODEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/textinput_model.cc
  ${CMAKE_CURRENT_LIST_DIR}/utf16_positions.cc
  ${CMAKE_CURRENT_LIST_DIR}/grapheme_boundaries.cc
  ${CMAKE_CURRENT_LIST_DIR}/caret_rect.cc
  ${CMAKE_CURRENT_LIST_DIR}/key_bindings_mac.cc
  ${CMAKE_CURRENT_LIST_DIR}/key_bindings_linux.cc)
