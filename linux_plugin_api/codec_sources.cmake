# The plugin API's values, codecs and method responses, in one list for the library and for
# the fuzzing build, which compiles them alone.
set(FL_VALUE_CODEC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_binary_codec.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_json_message_codec.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_json_method_codec.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_message_codec.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_method_codec.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_method_response.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_standard_message_codec.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_standard_method_codec.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_string_codec.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_value.cc
)
