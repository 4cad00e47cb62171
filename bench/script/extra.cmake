# The script benchmark's baseline is Lua 5.4 running the same algorithms.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
target_link_libraries(${target} PRIVATE PkgConfig::LUA54)
