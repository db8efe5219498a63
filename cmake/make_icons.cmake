# Makes the icons from the drawing packaging/quivenal.svg: a PNG of each of SIZES for the icon
# theme, drawn by rsvg-convert, and from the 32 and 64 pixel ones the window's icon as a C++
# table, read through ImageMagick's raw RGBA: each size's width and height, then its pixels
# row by row as 0xAARRGGBB, the layout of the window manager's _NET_WM_ICON.
#   RSVG_CONVERT  rsvg-convert          SVG          the drawing
#   CONVERT       ImageMagick's convert SIZES        the PNG sizes (with 32 and 64)
#   OUTPUT_DIR    receives hicolor/NxN/apps/quivenal.png
#   WINDOW_ICON   the C++ file of the window's icon
function(fail message)
    file(REMOVE_RECURSE ${OUTPUT_DIR}/hicolor ${WINDOW_ICON})
    message(FATAL_ERROR "${message}")
endfunction()

foreach(size ${SIZES})
    set(icon ${OUTPUT_DIR}/hicolor/${size}x${size}/apps/quivenal.png)
    file(MAKE_DIRECTORY ${OUTPUT_DIR}/hicolor/${size}x${size}/apps)
    execute_process(
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${icon} ${SVG}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT EXISTS ${icon})
        fail("${icon}: rsvg-convert failed (${result})")
    endif()
endforeach()

set(table "")
foreach(size 32 64)
    set(icon ${OUTPUT_DIR}/hicolor/${size}x${size}/apps/quivenal.png)
    set(raw ${OUTPUT_DIR}/window-${size}.rgba)
    execute_process(COMMAND ${CONVERT} ${icon} -depth 8 RGBA:${raw} RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT EXISTS ${raw})
        fail("${icon}: convert could not read its pixels (${result})")
    endif()
    file(READ ${raw} hex HEX)
    file(REMOVE ${raw})
    string(LENGTH "${hex}" digits)
    math(EXPR expected "${size} * ${size} * 8")
    if(NOT digits EQUAL expected)
        fail("${icon}: ${digits} hex digits of pixels, expected ${expected}")
    endif()
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\1\\2\\3u, " pixels "${hex}")
    # Eight pixels a line.
    string(REPEAT "0x[0-9a-f]+u, " 8 eight)
    string(REGEX REPLACE "(${eight})" "\\1\n    " pixels "${pixels}")
    string(APPEND table "    ${size}, ${size},\n    ${pixels}\n")
endforeach()
file(WRITE ${WINDOW_ICON}.tmp
     "// Generated from packaging/quivenal.svg by cmake/make_icons.cmake.\n"
     "#include \"host/x11/window_icon.h\"\n\nnamespace platform {\n\n"
     "extern const uint32_t windowIcon[] = {\n${table}};\n"
     "extern const std::size_t windowIconWords = sizeof(windowIcon) / sizeof(windowIcon[0]);\n\n"
     "} // namespace platform\n")
file(COPY_FILE ${WINDOW_ICON}.tmp ${WINDOW_ICON} ONLY_IF_DIFFERENT)
file(REMOVE ${WINDOW_ICON}.tmp)
