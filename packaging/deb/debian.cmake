# What the two Debian builds share (included by deb.cmake, the game's tree, and libretro.cmake,
# the core's): the folders, the version check against debian/changelog, and the date the manual
# page and the metainfo carry. debian/rules configures both trees with -DTANGLEWAY_DEB=ON and
# installs them with dh_auto_install (cmake --install) into debian/tmp, where each package's
# debian/<package>.install takes its files.
if(NOT CMAKE_LIBRARY_ARCHITECTURE)
  message(FATAL_ERROR "TANGLEWAY_DEB needs Debian's multiarch folder name (CMAKE_LIBRARY_ARCHITECTURE is empty)")
endif()

set(deb_src "${CMAKE_CURRENT_LIST_DIR}")
set(deb_out "${CMAKE_BINARY_DIR}/packaging")

# The packages' version is debian/changelog's first entry; it must be project()'s.
file(STRINGS "${PROJECT_SOURCE_DIR}/debian/changelog" deb_changelog_top LIMIT_COUNT 1)
if(NOT deb_changelog_top MATCHES "^tangleway \\(([^)]+)\\)")
  message(FATAL_ERROR "debian/changelog does not open with an entry for tangleway: '${deb_changelog_top}'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's version ${CMAKE_MATCH_1} is not project()'s ${PROJECT_VERSION}: add a changelog entry for ${PROJECT_VERSION} (dch -v ${PROJECT_VERSION})")
endif()

# The date for the manual page and the metainfo's release: SOURCE_DATE_EPOCH when set
# (dpkg-buildpackage sets debian/changelog's date), so the same sources give the same package.
string(TIMESTAMP deb_man_date "%Y-%m-%d" UTC)
