# Writes the companion glyph tables of the built-in 8 x 14 and 8 x 8 sets, text files of
# data/, as C++ character arrays. A missing file gives an empty table, which the program
# treats as one without letters.
function(embed_glyphs path name out)
    if(EXISTS ${path})
        file(READ ${path} hex HEX)
        string(LENGTH "${hex}" digits)
        math(EXPR bytes "${digits} / 2")
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
    else()
        message(WARNING "${path} is missing: the ${name} table is not built in")
        set(bytes 0)
        set(body "")
    endif()
    set(${out} "extern const unsigned char ${name}[] = {${body}0};\nextern const std::size_t ${name}Size = ${bytes};\n" PARENT_SCOPE)
endfunction()

embed_glyphs(${GLYPHS14} builtInGlyphs8x14 text14)
embed_glyphs(${GLYPHS8} builtInGlyphs8x8 text8)
file(WRITE ${OUTPUT}.tmp "// Generated from data/14x9.glyphs and data/8x8.glyphs.\n#include <cstddef>\n${text14}${text8}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
