# The Debian package's files, laid out as Debian lays out games (installed under /usr): the
# command in games/, the executable in lib/games/tangleway/, data in share/games/tangleway/, and
# the menu entry, icons, manual page, copyright and changelog. scripts/package stages them with
# cmake --install and packs them with packaging/deb/build-deb.
include("${CMAKE_CURRENT_LIST_DIR}/debian.cmake")
deb_packages(tangleway)
set(deb_data_dir "${CMAKE_INSTALL_PREFIX}/share/games/tangleway")
set(deb_game "${CMAKE_INSTALL_PREFIX}/lib/games/tangleway/tangleway")
# Where libsdl1.2-compat puts its libSDL-1.2.so.0, beside the classic SDL 1.2.
set(deb_sdl12_compat_dir "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/sdl12-compat")

configure_file("${deb_src}/tangleway.in" "${deb_out}/tangleway" @ONLY)
configure_file("${deb_src}/tangleway.6.in" "${deb_out}/tangleway.6.keys" @ONLY)
# The manual page's keys come from the game's key map, filled in where the page's comment lines
# `.\" keys:ID` stand.
add_custom_command(
  OUTPUT "${deb_out}/tangleway.6"
  COMMAND tangleway_keys man "${deb_out}/tangleway.6.keys" "${deb_out}/tangleway.6"
  DEPENDS tangleway_keys "${deb_out}/tangleway.6.keys"
  COMMENT "Writing the key map into the manual page"
  VERBATIM)

# The changelog and the manual page, compressed.
deb_gzip("${deb_out}/debian/changelog" changelog.gz)
deb_gzip("${deb_out}/tangleway.6" tangleway.6.gz)

# The icon: the game's own drawing of the menu's demo maze, for a fixed second, at each size
# (tools/icon).
set(deb_icons)
foreach(size 32 48 64 128 256)
  set(icon "${deb_out}/icons/${size}x${size}/tangleway.png")
  add_custom_command(
    OUTPUT "${icon}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${deb_out}/icons/${size}x${size}"
    COMMAND tangleway_icon ${size} "${icon}"
    DEPENDS tangleway_icon
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND deb_icons "${icon}")
  install(FILES "${icon}" DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT tangleway)
endforeach()
add_custom_target(deb_files ALL DEPENDS ${deb_gz} ${deb_icons})

# The font is a link to the file of fonts-proggy, relative as within one top-level folder.
file(RELATIVE_PATH deb_font_link "${deb_data_dir}/fonts" "${TANGLEWAY_FONT}")
file(MAKE_DIRECTORY "${deb_out}/fonts")
file(CREATE_LINK "${deb_font_link}" "${deb_out}/fonts/visitor2.ttf" SYMBOLIC)

install(TARGETS tangleway DESTINATION lib/games/tangleway COMPONENT tangleway)
install(PROGRAMS "${deb_out}/tangleway" DESTINATION games COMPONENT tangleway)
install(FILES "${deb_out}/fonts/visitor2.ttf" DESTINATION share/games/tangleway/fonts COMPONENT tangleway)
install(FILES "${deb_src}/tangleway.desktop" DESTINATION share/applications COMPONENT tangleway)
install(FILES "${deb_out}/tangleway.6.gz" DESTINATION share/man/man6 COMPONENT tangleway)
install(FILES "${deb_src}/copyright" "${deb_out}/changelog.gz" DESTINATION share/doc/tangleway COMPONENT tangleway)
