# The libraries the project builds on, all from Debian (see tools/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Boost 1.74 REQUIRED)
# 7.87 for CURLOPT_QUICK_EXIT and the protocol lists by name.
find_package(CURL 7.87 REQUIRED)
# Network only for the tests' own loopback web server; the program reads web addresses with curl.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg PrintSupport Multimedia Network)

pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(LIBGSF REQUIRED IMPORTED_TARGET libgsf-1)
pkg_check_modules(MOZJS REQUIRED IMPORTED_TARGET mozjs-102)

set(CMAKE_AUTOMOC OFF)
set(CMAKE_AUTORCC OFF)
