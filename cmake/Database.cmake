# The bundled channel database (build/Quovantero.dll) and the local clips some of its stations
# play, made at build time.
# The placement is also what the tests that start the program use.
add_library(qv_channel_database_placement STATIC ${CMAKE_SOURCE_DIR}/tools/dbbuilder/ChannelDatabasePlacement.cpp)
target_include_directories(qv_channel_database_placement PUBLIC ${CMAKE_SOURCE_DIR}/tools/dbbuilder)
target_link_libraries(qv_channel_database_placement PUBLIC qv_program)
add_executable(qv_build_channel_database ${CMAKE_SOURCE_DIR}/tools/dbbuilder/BuildChannelDatabase.cpp)
target_link_libraries(qv_build_channel_database PRIVATE qv_channel_database_placement)

set(QV_CLIP_DIR ${CMAKE_BINARY_DIR}/HelpFiles/clips)
set(QV_CLIPS)
set(QV_CLIP_FILES)
foreach(clip IN ITEMS "testsrc2:440:Colour Bars" "smptehdbars:660:Studio Bars" "mandelbrot:330:Fractal Zoom")
  string(REPLACE ":" ";" parts "${clip}")
  list(GET parts 0 source)
  list(GET parts 1 tone)
  list(GET parts 2 title)
  set(out "${QV_CLIP_DIR}/${source}.mp4")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_CLIP_DIR}
    COMMAND ffmpeg -nostdin -loglevel error -y -f lavfi -i ${source}=size=640x360:rate=25
            -f lavfi -i sine=frequency=${tone}:sample_rate=44100 -t 20 -c:v libx264 -pix_fmt yuv420p
            -c:a aac -shortest "${out}"
    COMMENT "Making the local clip ${title}"
    VERBATIM)
  list(APPEND QV_CLIPS "${title}=${out}")
  list(APPEND QV_CLIP_FILES "${out}")
endforeach()

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/Quovantero.dll
  COMMAND qv_build_channel_database ${CMAKE_BINARY_DIR}/Quovantero.dll
          ${CMAKE_SOURCE_DIR}/res/ChannelDatabase.sql ${CMAKE_SOURCE_DIR}/res/ChannelDatabaseData.sql ${QV_CLIPS}
  DEPENDS qv_build_channel_database ${CMAKE_SOURCE_DIR}/res/ChannelDatabase.sql
          ${CMAKE_SOURCE_DIR}/res/ChannelDatabaseData.sql ${QV_CLIP_FILES}
  COMMENT "Building the bundled channel database"
  VERBATIM)
add_custom_target(qv_channel_database ALL DEPENDS ${CMAKE_BINARY_DIR}/Quovantero.dll)
