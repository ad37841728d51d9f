# The plugin API's values, codecs and method responses, and its messenger and channels, in
# lists shared by the library and the fuzz targets, which compile them alone.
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

# The host's messenger as plugins see it, and the channels over it.
set(FL_CHANNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/channel_core.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/channel_reply.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_basic_message_channel.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_binary_messenger.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_event_channel.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_method_call.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/fl_method_channel.cc
  ${CMAKE_CURRENT_LIST_DIR}/src/host_messenger.cc
)
