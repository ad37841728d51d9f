# The scenario parser's sources (scenarios, the typed notation and the application
# behaviours they name), in one list for the stand-in's build and the fuzzing build, which
# compiles them alone: the ordinary build links the parser's own test and fuzz replay against
# just this list, so a source it needs cannot be left out unseen.
set(STANDIN_SCENARIO_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/typed_notation.cc
  ${CMAKE_CURRENT_LIST_DIR}/scenario.cc
  ${CMAKE_CURRENT_LIST_DIR}/framework_keys.cc
  ${CMAKE_CURRENT_LIST_DIR}/framework_text_field.cc
  ${CMAKE_CURRENT_LIST_DIR}/semantics.cc)
