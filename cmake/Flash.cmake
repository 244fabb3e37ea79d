# The Flash control's files beside the program, in build/flash/: its page and script, the bridge movie our
# SWF writer makes, and the Flash player of the npm package @ruffle-rs/ruffle with its licence
# texts (installed outside the checkout by tools/install-ruffle.sh); the empty movie in
# HelpFiles/; the test movies in test-media/flash/, sound ones, broken ones and hostile ones.
set(QV_RUFFLE_VERSION 0.6.0)
if(DEFINED ENV{QV_RUFFLE_DIR})
  set(QV_RUFFLE_DEFAULT $ENV{QV_RUFFLE_DIR})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(QV_RUFFLE_DEFAULT $ENV{XDG_CACHE_HOME}/quovantero/ruffle-${QV_RUFFLE_VERSION})
else()
  set(QV_RUFFLE_DEFAULT $ENV{HOME}/.cache/quovantero/ruffle-${QV_RUFFLE_VERSION})
endif()
set(QV_RUFFLE_DIR ${QV_RUFFLE_DEFAULT} CACHE PATH "The unpacked @ruffle-rs/ruffle package")
if(NOT EXISTS ${QV_RUFFLE_DIR}/ruffle.js)
  message(FATAL_ERROR "The Flash player package is not in ${QV_RUFFLE_DIR}: run tools/install-ruffle.sh")
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QV_FLASH_DIR ${CMAKE_BINARY_DIR}/flash)
set(QV_SWFGEN ${CMAKE_SOURCE_DIR}/tools/swfgen/swfgen.py)
file(GLOB QV_RUFFLE_FILES ${QV_RUFFLE_DIR}/ruffle.js ${QV_RUFFLE_DIR}/core.ruffle.*.js ${QV_RUFFLE_DIR}/*.wasm
  ${QV_RUFFLE_DIR}/LICENSE_MIT ${QV_RUFFLE_DIR}/LICENSE_APACHE)
list(FILTER QV_RUFFLE_FILES EXCLUDE REGEX "\\.map$")

set(QV_FLASH_OUTPUTS)
foreach(file ${QV_RUFFLE_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${QV_FLASH_DIR}/ruffle/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${QV_FLASH_DIR}/ruffle/${name}
    DEPENDS ${file} VERBATIM)
  list(APPEND QV_FLASH_OUTPUTS ${QV_FLASH_DIR}/ruffle/${name})
endforeach()
foreach(name FlashControl.html FlashControl.js)
  add_custom_command(OUTPUT ${QV_FLASH_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/platform/media/${name} ${QV_FLASH_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/platform/media/${name} VERBATIM)
  list(APPEND QV_FLASH_OUTPUTS ${QV_FLASH_DIR}/${name})
endforeach()

# name of the movie in swfgen.py, and where it goes
set(QV_SWF_MOVIES
  "bridge|${QV_FLASH_DIR}/bridge.swf"
  "empty|${CMAKE_BINARY_DIR}/HelpFiles/null.swf"
  "square|${CMAKE_BINARY_DIR}/test-media/flash/square.swf"
  "still|${CMAKE_BINARY_DIR}/test-media/flash/still.swf"
  "wide|${CMAKE_BINARY_DIR}/test-media/flash/wide.swf"
  "broken|${CMAKE_BINARY_DIR}/test-media/flash/broken.swf"
  "square-cws|${CMAKE_BINARY_DIR}/test-media/flash/square-cws.swf"
  "square-zws|${CMAKE_BINARY_DIR}/test-media/flash/square-zws.swf"
  "large|${CMAKE_BINARY_DIR}/test-media/flash/large.swf"
  "large-zws|${CMAKE_BINARY_DIR}/test-media/flash/large-zws.swf"
  "padded|${CMAKE_BINARY_DIR}/test-media/flash/padded.swf"
  "over-cap|${CMAKE_BINARY_DIR}/test-media/flash/over-cap.swf"
  "long-tag|${CMAKE_BINARY_DIR}/test-media/flash/long-tag.swf"
  "wrapping-tag|${CMAKE_BINARY_DIR}/test-media/flash/wrapping-tag.swf"
  "overrun|${CMAKE_BINARY_DIR}/test-media/flash/overrun.swf")
foreach(kind javascript eval call-code play app file http webrtc callbacks)
  list(APPEND QV_SWF_MOVIES "hostile-${kind}|${CMAKE_BINARY_DIR}/test-media/flash/hostile-${kind}.swf")
endforeach()
foreach(entry ${QV_SWF_MOVIES})
  string(REPLACE "|" ";" parts ${entry})
  list(GET parts 0 kind)
  list(GET parts 1 output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND Python3::Interpreter ${QV_SWFGEN} ${kind} ${output}
    DEPENDS ${QV_SWFGEN} COMMENT "Writing the movie ${output}" VERBATIM)
  list(APPEND QV_FLASH_OUTPUTS ${output})
endforeach()
add_custom_target(qv_flash_files ALL DEPENDS ${QV_FLASH_OUTPUTS})
