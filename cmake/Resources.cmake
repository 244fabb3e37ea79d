# The resource script res/Quovantero.rc is compiled into C++ tables (tools/compile-resources.py)
# that become part of the program library, with the bytes of its pictures in a binary file that a
# small assembler source includes. The generated object registers its tables with the layer when
# it is loaded, and nothing calls into it, so every link of the program library is told to keep it
# (by its anchor symbol).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QV_RESOURCE_SCRIPT ${CMAKE_SOURCE_DIR}/res/Quovantero.rc)
set(QV_RESOURCE_OUTPUT ${CMAKE_BINARY_DIR}/generated/res/Quovantero.rc.cpp)
set(QV_RESOURCE_BLOB ${CMAKE_BINARY_DIR}/generated/res/Quovantero.rc.bin)
set(QV_RESOURCE_ASM ${CMAKE_BINARY_DIR}/generated/res/Quovantero.rc.S)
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
  OUTPUT ${QV_RESOURCE_OUTPUT} ${QV_RESOURCE_BLOB} ${QV_RESOURCE_ASM}
  COMMAND Python3::Interpreter ${QV_RESOURCE_COMPILER} ${QV_RESOURCE_SCRIPT}
    -o ${QV_RESOURCE_OUTPUT} --blob ${QV_RESOURCE_BLOB} --asm ${QV_RESOURCE_ASM}
    --depfile ${QV_RESOURCE_OUTPUT}.d
    -I ${CMAKE_SOURCE_DIR}/res -I ${CMAKE_SOURCE_DIR}/platform -I ${CMAKE_BINARY_DIR}/skins
    -DQV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} -DQV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    -DQV_VERSION_PATCH=${PROJECT_VERSION_PATCH} -DQV_BUILD_NUMBER_VALUE=${QV_BUILD_NUMBER_VALUE}
    "-DQV_VERSION_STRING=\"${PROJECT_VERSION}\""
    "-DQV_BUILD_NUMBER=\"${QV_RC_BUILD}\""
    "-DQV_COMPANY_NAME=\"${QV_RC_COMPANY}\""
  # The BITMAP statements name the pictures the skin generator draws into the build folder.
  DEPENDS ${QV_RESOURCE_SCRIPT} ${QV_RESOURCE_COMPILER} ${CMAKE_BINARY_DIR}/skins/skins.txt
  DEPFILE ${QV_RESOURCE_OUTPUT}.d
  COMMENT "Compiling the resource script"
  VERBATIM)

set(QV_GENERATED_RESOURCE_SOURCES ${QV_RESOURCE_OUTPUT} ${QV_RESOURCE_ASM})
# The assembler's dependency list does not name the file it includes with .incbin.
set_source_files_properties(${QV_RESOURCE_ASM} PROPERTIES OBJECT_DEPENDS ${QV_RESOURCE_BLOB})

cmake_language(DEFER CALL target_link_options qv_program INTERFACE
  "LINKER:--undefined=qv_program_resources_anchor")
