# What every build of Debian packages shares (included by deb.cmake, the game's package, and by
# libretro.cmake, the core's): the source's debian/changelog and debian/control, the dates of the
# last commit, and the compressed documents. Each package's files are installed in the component
# named after it, and debian/packages lists the packages a build makes: packaging/deb/build-deb
# stages each with cmake --install --component and packs it.
if(NOT CMAKE_LIBRARY_ARCHITECTURE)
  message(FATAL_ERROR "TANGLEWAY_DEB needs Debian's multiarch folder name (CMAKE_LIBRARY_ARCHITECTURE is empty)")
endif()

set(deb_src "${CMAKE_CURRENT_LIST_DIR}")
set(deb_out "${CMAKE_BINARY_DIR}/packaging")

# Dates for the changelog and the manual page: SOURCE_DATE_EPOCH when set (scripts/package sets
# the last commit's), so the same sources give the same package.
string(TIMESTAMP deb_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP deb_man_date "%Y-%m-%d" UTC)

# The version comes from project(); dpkg-gencontrol reads it back from this changelog.
configure_file("${deb_src}/changelog.in" "${deb_out}/debian/changelog" @ONLY)
configure_file("${deb_src}/control.in" "${deb_out}/debian/control" COPYONLY)

# deb_gzip(PLAIN PACKED): PACKED (in the packaging folder) is PLAIN compressed as Debian wants
# documents compressed, with no name or time inside; PACKED is added to deb_gz.
set(deb_gz)
function(deb_gzip plain packed)
  add_custom_command(
    OUTPUT "${deb_out}/${packed}"
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" gzip "${plain}" "${deb_out}/${packed}"
    DEPENDS "${plain}"
    VERBATIM)
  list(APPEND deb_gz "${deb_out}/${packed}")
  set(deb_gz "${deb_gz}" PARENT_SCOPE)
endfunction()

# deb_packages(PACKAGE...): the packages of debian/control this build makes.
function(deb_packages)
  list(JOIN ARGN "\n" packages)
  file(WRITE "${deb_out}/debian/packages" "${packages}\n")
endfunction()
