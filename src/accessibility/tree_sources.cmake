# The accessibility tree without its bus: the semantics records from the engine's callbacks,
# the tree and its accessible objects. One list for the host's libraries and the fuzz target,
# which compiles it alone in both builds, so a source it needs cannot be left out unseen.
set(FERROWIND_SEMANTICS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/semantics_roles.cc
  ${CMAKE_CURRENT_LIST_DIR}/semantics_extents.cc
  ${CMAKE_CURRENT_LIST_DIR}/semantics_tree.cc
  ${CMAKE_CURRENT_LIST_DIR}/semantics_switch.cc
  ${CMAKE_CURRENT_LIST_DIR}/text_offsets.cc)
set(FERROWIND_ACCESSIBLE_TREE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/accessible_objects.cc
  ${CMAKE_CURRENT_LIST_DIR}/accessible_tree.cc
  ${CMAKE_CURRENT_LIST_DIR}/custom_actions.cc)
set(FERROWIND_SEMANTICS_RECORD_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../../embedder/semantics_callbacks.cc
  ${CMAKE_CURRENT_LIST_DIR}/../../embedder/semantics_node.cc)
