# GoogleTest for a build's tests, as the targets GTest::gtest and GTest::gtest_main, shared by the
# game's tests (tests/) and the libretro core's (tests/libretro/).
#   tangleway_googletest([SOURCE_NO_PTHREADS] [SOURCE_OPTIONS option...])
# A native build links this machine's (Debian's libgtest-dev). A cross build links the target's own
# prebuilt GoogleTest from its sysroot, Debian's libgtest-dev for that architecture unpacked there
# (scripts/armel-sysroot's, say); where the target has none (mingw-w64's folder), Debian's sources
# (/usr/src/googletest, the googletest package) are built with the cross compiler, with the compile
# options SOURCE_OPTIONS and, with SOURCE_NO_PTHREADS, without threads.
function(tangleway_googletest)
  cmake_parse_arguments(arg "SOURCE_NO_PTHREADS" "" "SOURCE_OPTIONS" ${ARGN})
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest)
    if(NOT GTest_FOUND)
      message(FATAL_ERROR "The tests need GoogleTest (Debian's libgtest-dev): install it with "
        "'bash scripts/install-deps test', or configure the game alone with -DTANGLEWAY_TESTS=OFF "
        "(the play preset does)")
    endif()
    return()
  endif()
  # Only the target's: the toolchain file keeps package searches inside the sysroot.
  find_package(GTest CONFIG QUIET)
  if(GTest_FOUND)
    message(STATUS "GoogleTest: the target's prebuilt ${GTest_VERSION} (${GTest_DIR})")
    return()
  endif()
  message(STATUS "GoogleTest: none prebuilt for the target, built from /usr/src/googletest")
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "/usr/src/googletest not found: install Debian's googletest (scripts/install-deps arm does)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  if(arg_SOURCE_NO_PTHREADS)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(arg_SOURCE_OPTIONS)
    target_compile_options(gtest PRIVATE ${arg_SOURCE_OPTIONS})
    target_compile_options(gtest_main PRIVATE ${arg_SOURCE_OPTIONS})
  endif()
  # GoogleTest 1.11 on names its targets GTest::gtest and GTest::gtest_main itself.
  foreach(name gtest gtest_main)
    if(NOT TARGET GTest::${name})
      add_library(GTest::${name} ALIAS ${name})
    endif()
  endforeach()
endfunction()
