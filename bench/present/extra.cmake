# The benchmark drives SDL and Xlib itself (its bare window, the server check).
target_link_libraries(${target} PRIVATE PkgConfig::SDL2 PkgConfig::X11)
