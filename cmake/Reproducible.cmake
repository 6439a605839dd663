# Programs with the same bytes from the same commit, wherever and whenever they are built, so
# that anyone can rebuild a release and compare (script/package turns this on; the rest of
# what that takes, the time stamps in archives and resources, is script/package's job).
option(BRAMBLECOURT_REPRODUCIBLE "Build programs without build paths and time stamps" OFF)
if(NOT BRAMBLECOURT_REPRODUCIBLE)
    return()
endif()

# Paths that reach a program (__FILE__, debug information and with it the build ID) relative
# to the source folder. The build folder's own map comes last so that it wins where the build
# folder lies inside the source folder.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

if(WIN32)
    # The linker would write the time of the link into each .exe's header. (The strip that
    # CPack runs writes a time there again: SOURCE_DATE_EPOCH, which script/package sets.)
    add_link_options(LINKER:--no-insert-timestamp)
endif()
