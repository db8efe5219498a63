# Makes the icons from the clock's own picture: a snapshot of the world map at a fixed moment
# (no names, markers or legend), cropped to a part that looks square on the 4:3 screen and
# scaled to each of SIZES with a box filter, which keeps edges sharp.
#   QUIVENAL  the built program       DATA        the bundled data directory
#   CONVERT   ImageMagick's convert   OUTPUT_DIR  receives hicolor/NxN/apps/quivenal.png
set(work ${OUTPUT_DIR}/snapshot)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
# Its own empty directory and UTC, so no configuration or zone of the machine changes it.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC QUIVENAL_DATA=${DATA}
            ${QUIVENAL} --headless --snapshot=${work}/picture.png --clock=2026-06-21T14:00:00
            NOCOPY NOCITY NOMARK NONE
    WORKING_DIRECTORY ${work}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${work}/picture.png)
    message(FATAL_ERROR "${QUIVENAL}: no snapshot for the icons (exit code ${result})")
endif()
# 384 x 280 pixels of the 640 x 350 screen: the Atlantic, Africa and Europe with the sun, and
# Asia in the night. Pixels are 1.37 times as tall as wide, so this part looks square.
foreach(size ${SIZES})
    set(icon ${OUTPUT_DIR}/hicolor/${size}x${size}/apps/quivenal.png)
    file(MAKE_DIRECTORY ${OUTPUT_DIR}/hicolor/${size}x${size}/apps)
    execute_process(
        COMMAND ${CONVERT} ${work}/picture.png -crop 384x280+160+20 +repage
                -scale ${size}x${size}! -strip ${icon}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT EXISTS ${icon})
        message(FATAL_ERROR "${icon}: convert failed (${result})")
    endif()
endforeach()
file(REMOVE_RECURSE ${work})
