# The layer and the program are globbed by folder, so that a new class pair needs no edit here.
file(GLOB QV_PLATFORM_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/core/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/system/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/ui/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/gdi/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/dao/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/inet/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/web/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/media/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/mixer/*.cpp)
# The entry code goes into the program only; the tests have their own main.
list(FILTER QV_PLATFORM_SOURCES EXCLUDE REGEX ".*/platform/ui/AppMain\\.cpp$")
add_library(qv_platform STATIC ${QV_PLATFORM_SOURCES})
target_include_directories(qv_platform PUBLIC ${CMAKE_SOURCE_DIR}/platform ${CMAKE_BINARY_DIR}/generated)
# The libraries the layer is built on are its own business: linked privately, their headers are
# on no command line above the layer, so the program cannot include them (the check
# tools/check-layer-boundary.sh covers those on the default include path).
set(QV_BACKEND_LIBRARIES Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::WebEngineCore Qt6::WebEngineWidgets
  Qt6::QuickWidgets
  PkgConfig::SQLCIPHER PkgConfig::SODIUM PkgConfig::ICU PkgConfig::XSS PkgConfig::ALSA PkgConfig::ZLIB PkgConfig::LZMA
  ${CMAKE_DL_LIBS})
# libmpv and libcurl are not linked: the layer opens them at their first player and transfer
# (platform/media/MpvLibrary.cpp, platform/inet/CurlLibrary.cpp), so that their libraries are not
# loaded at every start. Only their headers are used at build time.
target_link_libraries(qv_platform PUBLIC Threads::Threads PRIVATE ${QV_BACKEND_LIBRARIES})
target_compile_definitions(qv_platform PUBLIC
  QV_VERSION_STRING="${PROJECT_VERSION}"
  QV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} QV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  QV_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  QV_BUILD_NUMBER="${QV_BUILD_NUMBER}" QV_COMPANY_NAME="${QV_COMPANY_NAME}")

# Test seams of the layer: linked into the tests, never into the program.
file(GLOB QV_PLATFORM_TESTING_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/testing/*.cpp)
add_library(qv_platform_testing STATIC ${QV_PLATFORM_TESTING_SOURCES})
target_link_libraries(qv_platform_testing PUBLIC qv_platform GTest::gtest PRIVATE ${QV_BACKEND_LIBRARIES})

include(cmake/Resources.cmake OPTIONAL)
include(cmake/ProgramFiles.cmake)

file(GLOB QV_PROGRAM_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/foundation/*.cpp
  ${CMAKE_SOURCE_DIR}/skin/*.cpp
  ${CMAKE_SOURCE_DIR}/database/*.cpp
  ${CMAKE_SOURCE_DIR}/shell/*.cpp
  ${CMAKE_SOURCE_DIR}/playback/*.cpp
  ${CMAKE_SOURCE_DIR}/maintenance/*.cpp)
list(FILTER QV_PROGRAM_SOURCES EXCLUDE REGEX ".*/shell/main\\.cpp$")
if(NOT QV_PROGRAM_SOURCES AND NOT QV_GENERATED_RESOURCE_SOURCES)
  file(WRITE ${CMAKE_BINARY_DIR}/generated/empty_program.cpp "")
  set(QV_PROGRAM_SOURCES ${CMAKE_BINARY_DIR}/generated/empty_program.cpp)
endif()
add_library(qv_program STATIC ${QV_PROGRAM_SOURCES} ${QV_GENERATED_RESOURCE_SOURCES})
target_include_directories(qv_program PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res)
target_link_libraries(qv_program PUBLIC qv_platform)

add_executable(quovantero ${CMAKE_SOURCE_DIR}/platform/ui/AppMain.cpp)
# Whole archive: the application object and the resource tables register themselves from static
# objects that nothing else references.
target_link_libraries(quovantero PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,qv_program>")
set_target_properties(quovantero PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
