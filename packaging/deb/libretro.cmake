# The files of the libretro core's two Debian packages, from the core's tree (debian/rules
# configures it with -DTANGLEWAY_DEB=ON), laid out as Debian's libretro-* and kodi-game-libretro-*
# packages are:
#   libretro-tangleway             the core, its .info and descriptor, AppStream metainfo
#   kodi-game-libretro-tangleway   the Kodi add-on: the folder TANGLEWAY_DEB_KODI_ADDON, laid out by
#                                  scripts/lib/kodi-addon.sh without a core (debian/rules does);
#                                  debian/kodi-game-libretro-tangleway.links adds, where Kodi looks
#                                  for its library, a link to the core of libretro-tangleway
set(TANGLEWAY_DEB_KODI_ADDON "" CACHE PATH "The Kodi add-on's folder, laid out without a core by scripts/lib/kodi-addon.sh")
if(NOT TANGLEWAY_DEB_KODI_ADDON)
  message(FATAL_ERROR "TANGLEWAY_DEB for the libretro core needs TANGLEWAY_DEB_KODI_ADDON, the Kodi add-on's folder (debian/rules lays it out)")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/debian.cmake")
# The core's folder, where Debian's RetroArch (libretro_directory in /etc/retroarch.cfg) and
# retro-gtk look; the .info where RetroArch reads them (libretro_info_path).
set(deb_cores lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro)
set(deb_metainfo_id example.c_seed_f761eeba.tangleway.libretro)

configure_file("${deb_src}/libretro-tangleway.metainfo.xml.in" "${deb_out}/${deb_metainfo_id}.metainfo.xml" @ONLY)

install(FILES $<TARGET_FILE:tangleway_libretro> "${deb_src}/tangleway.libretro" DESTINATION ${deb_cores})
install(FILES "${CMAKE_BINARY_DIR}/tangleway_libretro.info" DESTINATION share/libretro/info)
install(FILES "${deb_out}/${deb_metainfo_id}.metainfo.xml" DESTINATION share/metainfo)
# Kodi reads addon.xml and resources/ from share/kodi/addons/<id>/.
install(DIRECTORY "${TANGLEWAY_DEB_KODI_ADDON}/" DESTINATION share/kodi/addons/game.libretro.tangleway)
