# Writes the font file FONT as a C++ byte array in OUT (cmake -DFONT=... -DOUT=... -P embed-font.cmake).
file(READ "${FONT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Made by platform/libretro/sdl/embed-font.cmake from ${FONT}.\n"
  "#include \"platform/libretro/sdl/GameFont.h\"\n\n"
  "extern const unsigned char gameFontData[] = {\n${bytes}\n};\n"
  "extern const std::size_t gameFontSize = ${size};\n")
