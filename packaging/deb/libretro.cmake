# The Debian packages of the libretro core, staged by cmake --install from the core's build
# (scripts/package configures the Linux core of its machine with -DTANGLEWAY_DEB=ON) and packed
# by packaging/deb/build-deb:
#   libretro-tangleway             the core, its .info and descriptor, AppStream metainfo
#   kodi-game-libretro-tangleway   the Kodi add-on (the folder TANGLEWAY_DEB_KODI_ADDON, laid out by
#                                  scripts/lib/kodi-addon.sh without a core) and, where Kodi looks
#                                  for its library, a link to the core of libretro-tangleway
# Both are laid out as Debian's libretro-* and kodi-game-libretro-* packages are.
set(TANGLEWAY_DEB_KODI_ADDON "" CACHE PATH "The Kodi add-on's folder, laid out without a core by scripts/lib/kodi-addon.sh")
if(NOT TANGLEWAY_DEB_KODI_ADDON)
  message(FATAL_ERROR "TANGLEWAY_DEB for the libretro core needs TANGLEWAY_DEB_KODI_ADDON, the Kodi add-on's folder (scripts/package lays it out)")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/debian.cmake")
deb_packages(libretro-tangleway kodi-game-libretro-tangleway)
# The core's folder, where Debian's RetroArch (libretro_directory in /etc/retroarch.cfg) and
# retro-gtk look; the .info where RetroArch reads them (libretro_info_path).
set(deb_cores lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro)
set(deb_kodi_addon game.libretro.tangleway)
set(deb_metainfo_id example.c_seed_f761eeba.tangleway.libretro)

configure_file("${deb_src}/libretro-tangleway.metainfo.xml.in" "${deb_out}/${deb_metainfo_id}.metainfo.xml" @ONLY)
deb_gzip("${deb_out}/debian/changelog" changelog.gz)
add_custom_target(deb_files ALL DEPENDS ${deb_gz})

install(FILES $<TARGET_FILE:tangleway_libretro> "${deb_src}/tangleway.libretro" DESTINATION ${deb_cores}
        COMPONENT libretro-tangleway)
install(FILES "${CMAKE_BINARY_DIR}/tangleway_libretro.info" DESTINATION share/libretro/info
        COMPONENT libretro-tangleway)
install(FILES "${deb_out}/${deb_metainfo_id}.metainfo.xml" DESTINATION share/metainfo COMPONENT libretro-tangleway)
# lintian's two false alarms, each explained there.
configure_file("${deb_src}/libretro-tangleway.lintian-overrides" "${deb_out}/lintian/libretro-tangleway" @ONLY)
install(FILES "${deb_out}/lintian/libretro-tangleway" DESTINATION share/lintian/overrides COMPONENT libretro-tangleway)

# Kodi reads addon.xml and resources/ from share/kodi/addons/<id>/ and the library addon.xml
# names from lib/<triplet>/kodi/addons/<id>/: there, a relative link to the core.
install(DIRECTORY "${TANGLEWAY_DEB_KODI_ADDON}/" DESTINATION share/kodi/addons/${deb_kodi_addon}
        COMPONENT kodi-game-libretro-tangleway)
file(MAKE_DIRECTORY "${deb_out}/kodi")
file(RELATIVE_PATH deb_core_link "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/kodi/addons/${deb_kodi_addon}"
     "/usr/${deb_cores}/tangleway_libretro.so")
file(CREATE_LINK "${deb_core_link}" "${deb_out}/kodi/tangleway_libretro.so" SYMBOLIC)
install(FILES "${deb_out}/kodi/tangleway_libretro.so"
        DESTINATION lib/${CMAKE_LIBRARY_ARCHITECTURE}/kodi/addons/${deb_kodi_addon}
        COMPONENT kodi-game-libretro-tangleway)

# One copyright file for both, as for packages built from one source.
foreach(package libretro-tangleway kodi-game-libretro-tangleway)
  install(FILES "${deb_out}/changelog.gz" DESTINATION share/doc/${package} COMPONENT ${package})
  install(FILES "${deb_src}/libretro.copyright" DESTINATION share/doc/${package} RENAME copyright
          COMPONENT ${package})
endforeach()
