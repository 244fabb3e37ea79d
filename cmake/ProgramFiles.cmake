# Files that belong beside the program: the satellite language files, compiled from
# res/lang/Quovantero<ABBREVIATION>.rc into quovantero<ABBREVIATION>.dll (resource files read as
# data), and the HelpFiles folder with the local pages.
set(QV_SATELLITE_COMPILER ${CMAKE_SOURCE_DIR}/tools/compile-satellite.py)
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/compile-resources.py)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(GLOB QV_SATELLITE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/lang/Quovantero*.rc)
  set(QV_SATELLITE_FILES)
  foreach(script ${QV_SATELLITE_SCRIPTS})
    get_filename_component(name ${script} NAME_WE)
    string(REGEX REPLACE "^Quovantero" "" abbreviation ${name})
    set(output ${CMAKE_BINARY_DIR}/quovantero${abbreviation}.dll)
    add_custom_command(
      OUTPUT ${output}
      COMMAND Python3::Interpreter ${QV_SATELLITE_COMPILER} ${script} -o ${output}
        -I ${CMAKE_SOURCE_DIR}/res -I ${CMAKE_SOURCE_DIR}/platform
        -DQV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} -DQV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
        -DQV_VERSION_PATCH=${PROJECT_VERSION_PATCH} -DQV_BUILD_NUMBER_VALUE=${QV_BUILD_NUMBER_VALUE}
        "-DQV_VERSION_STRING=\"${PROJECT_VERSION}\""
        "-DQV_COMPANY_NAME=\"${QV_RC_COMPANY}\""
      DEPENDS ${script} ${CMAKE_SOURCE_DIR}/res/resource.h ${CMAKE_SOURCE_DIR}/platform/system/LayerStrings.h
        ${QV_SATELLITE_COMPILER}
        ${CMAKE_SOURCE_DIR}/tools/compile-resources.py
      COMMENT "Compiling the satellite ${name}"
      VERBATIM)
    list(APPEND QV_SATELLITE_FILES ${output})
  endforeach()
  add_custom_target(qv_satellites ALL DEPENDS ${QV_SATELLITE_FILES})
endif()

file(GLOB_RECURSE QV_HELP_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/res ${CMAKE_SOURCE_DIR}/res/HelpFiles/*)
set(QV_HELP_OUTPUTS)
foreach(file ${QV_HELP_FILES})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/res/${file} ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/res/${file}
    VERBATIM)
  list(APPEND QV_HELP_OUTPUTS ${CMAKE_BINARY_DIR}/${file})
endforeach()
if(QV_HELP_OUTPUTS)
  add_custom_target(qv_help_files ALL DEPENDS ${QV_HELP_OUTPUTS})
endif()
