# The resource script res/Quovantero.rc is compiled into C++ tables (tools/compile-resources.py)
# that become part of the program library. The generated object registers its tables with the
# layer when it is loaded, and nothing calls into it, so every link of the program library is
# told to keep it (by its anchor symbol).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QV_RESOURCE_SCRIPT ${CMAKE_SOURCE_DIR}/res/Quovantero.rc)
set(QV_RESOURCE_OUTPUT ${CMAKE_BINARY_DIR}/generated/res/Quovantero.rc.cpp)
set(QV_RESOURCE_COMPILER ${CMAKE_SOURCE_DIR}/tools/compile-resources.py)

# The fourth part of the fixed version is the build number when it is a number.
if(QV_BUILD_NUMBER MATCHES "^[0-9]+$" AND QV_BUILD_NUMBER LESS 65536)
  set(QV_BUILD_NUMBER_VALUE ${QV_BUILD_NUMBER})
else()
  set(QV_BUILD_NUMBER_VALUE 0)
endif()
string(REPLACE "\\" "\\\\" QV_RC_COMPANY "${QV_COMPANY_NAME}")
string(REPLACE "\"" "\\\"" QV_RC_COMPANY "${QV_RC_COMPANY}")
string(REPLACE "\\" "\\\\" QV_RC_BUILD "${QV_BUILD_NUMBER}")
string(REPLACE "\"" "\\\"" QV_RC_BUILD "${QV_RC_BUILD}")

add_custom_command(
  OUTPUT ${QV_RESOURCE_OUTPUT}
  COMMAND Python3::Interpreter ${QV_RESOURCE_COMPILER} ${QV_RESOURCE_SCRIPT}
    -o ${QV_RESOURCE_OUTPUT} --depfile ${QV_RESOURCE_OUTPUT}.d
    -I ${CMAKE_SOURCE_DIR}/res -I ${CMAKE_SOURCE_DIR}/platform
    -DQV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} -DQV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    -DQV_VERSION_PATCH=${PROJECT_VERSION_PATCH} -DQV_BUILD_NUMBER_VALUE=${QV_BUILD_NUMBER_VALUE}
    "-DQV_VERSION_STRING=\"${PROJECT_VERSION}\""
    "-DQV_BUILD_NUMBER=\"${QV_RC_BUILD}\""
    "-DQV_COMPANY_NAME=\"${QV_RC_COMPANY}\""
  DEPENDS ${QV_RESOURCE_SCRIPT} ${QV_RESOURCE_COMPILER}
  DEPFILE ${QV_RESOURCE_OUTPUT}.d
  COMMENT "Compiling the resource script"
  VERBATIM)

set(QV_GENERATED_RESOURCE_SOURCES ${QV_RESOURCE_OUTPUT})

cmake_language(DEFER CALL target_link_options qv_program INTERFACE
  "LINKER:--undefined=qv_program_resources_anchor")
