# The signing tool of a publisher of updates (tools/signer): makes the key pair and signs the
# installer and the database package.
add_executable(qv_signer ${CMAKE_SOURCE_DIR}/tools/signer/Signer.cpp)
target_link_libraries(qv_signer PRIVATE qv_platform)
set_target_properties(qv_signer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
