// Letters that the fonts lack, composed from a base letter of the fonts and its marks.
#pragma once

#include <optional>

#include "tools/mkfont_glyphs.h"

// The accented letters of code page 437 for an 8-row cell whose main font has ASCII only:
// its own letters with marks drawn above, a capital pressed from seven rows into the five
// below the mark. False for any other code or height.
bool composedCp437Letter(int code, const FontChain& chain, Glyph& g);

// A letter beyond code page 437 for an 8-row cell whose main font has ASCII only: the main
// font's base letter with drawn marks, as the code page 437 letters are made, or with a
// drawn stroke (Ł, Đ, Ø). None for any other letter without a canonical decomposition, or
// with an ascender or descender in a mark's way.
std::optional<Glyph> drawnLetter(char32_t code, const FontChain& chain);

// A letter that no font of the chain has: the fonts' own letter with as many of its marks as
// they have in one glyph (â for ấ), and each further mark as the fonts draw it on another
// letter, placed above, below or beside what is there. None when a part is missing.
std::optional<Glyph> composedLetter(char32_t code, const FontChain& chain);
