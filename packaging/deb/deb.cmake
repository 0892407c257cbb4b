# The game's Debian package's files, laid out as Debian lays out games (installed under /usr):
# the command in games/, the executable in lib/games/tangleway/, and the menu entry, icons and
# manual page (debian/tangleway.install takes them; debian/tangleway.links adds the font).
include("${CMAKE_CURRENT_LIST_DIR}/debian.cmake")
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
  install(FILES "${icon}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(deb_files ALL DEPENDS "${deb_out}/tangleway.6" ${deb_icons})

install(TARGETS tangleway DESTINATION lib/games/tangleway)
install(PROGRAMS "${deb_out}/tangleway" DESTINATION games)
install(FILES "${deb_src}/tangleway.desktop" DESTINATION share/applications)
install(FILES "${deb_out}/tangleway.6" DESTINATION share/man/man6)
