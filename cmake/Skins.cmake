# The skin pictures: drawn by our own generator at build time into build/skins/, listed with their
# resource ids in build/skins/skins.txt for the resource script's BITMAP statements.
add_executable(qv_skingen ${CMAKE_SOURCE_DIR}/tools/skingen/SkinGen.cpp)
target_link_libraries(qv_skingen PRIVATE Qt6::Gui)

set(QV_SKIN_DIR ${CMAKE_BINARY_DIR}/skins)
add_custom_command(
  OUTPUT ${QV_SKIN_DIR}/skins.txt
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:qv_skingen> ${QV_SKIN_DIR}
  DEPENDS qv_skingen
  COMMENT "Drawing the skin bitmaps"
  VERBATIM)
add_custom_target(qv_skins ALL DEPENDS ${QV_SKIN_DIR}/skins.txt)
if(TARGET qv_program)
  add_dependencies(qv_program qv_skins)
endif()
