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
set(QV_BACKEND_LIBRARIES Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network
  PkgConfig::SQLCIPHER PkgConfig::SODIUM PkgConfig::ICU PkgConfig::XSS PkgConfig::ALSA PkgConfig::ZLIB PkgConfig::LZMA
  ${CMAKE_DL_LIBS})
# The web engine's libraries belong to the web module alone (platform/web/WebModule.h).
set(QV_WEB_LIBRARIES Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::Quick Qt6::QuickWidgets)
# libmpv and libcurl are not linked: the layer opens them at their first player and transfer
# (platform/media/MpvLibrary.cpp, platform/inet/CurlLibrary.cpp), so that their libraries are not
# loaded at every start. Only their headers are used at build time.
target_link_libraries(qv_platform PUBLIC Threads::Threads PRIVATE ${QV_BACKEND_LIBRARIES})
# Every program with the layer holds all of it and exports its C++ symbols (and its interface
# ids), which the web module binds to when it is opened.
target_link_options(qv_platform INTERFACE "LINKER:--dynamic-list=${CMAKE_SOURCE_DIR}/cmake/ProgramExports.list"
  "LINKER:--whole-archive" "$<TARGET_FILE:qv_platform>" "LINKER:--no-whole-archive")
set_property(TARGET qv_platform APPEND PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/ProgramExports.list)
target_compile_definitions(qv_platform PUBLIC
  QV_VERSION_STRING="${PROJECT_VERSION}"
  QV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} QV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  QV_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  QV_BUILD_NUMBER="${QV_BUILD_NUMBER}" QV_COMPANY_NAME="${QV_COMPANY_NAME}")

# The web module: libqv_web.so beside the program, opened by the layer when a page or a Flash
# control first needs it. It binds to the layer in the program that opens it, so it links none of it.
file(GLOB QV_WEB_MODULE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/webengine/*.cpp)
add_library(qv_web SHARED ${QV_WEB_MODULE_SOURCES})
target_include_directories(qv_web PRIVATE $<TARGET_PROPERTY:qv_platform,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(qv_web PRIVATE $<TARGET_PROPERTY:qv_platform,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(qv_web PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network ${QV_WEB_LIBRARIES}
  PkgConfig::ZLIB PkgConfig::LZMA)
set_target_properties(qv_web PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Test seams of the layer: linked into the tests, never into the program.
file(GLOB QV_PLATFORM_TESTING_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/testing/*.cpp)
add_library(qv_platform_testing STATIC ${QV_PLATFORM_TESTING_SOURCES})
# The benchmarks' screen watch reads the screen through X's shared-memory images.
find_package(X11 REQUIRED)
target_link_libraries(qv_platform_testing PUBLIC qv_platform qv_web GTest::gtest PRIVATE ${QV_BACKEND_LIBRARIES}
  ${QV_WEB_LIBRARIES} X11::X11 X11::Xext)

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
# The program opens the web module itself (it is not linked): it is built with the program.
add_dependencies(quovantero qv_web)
