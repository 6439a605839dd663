# Installs into a scratch prefix and checks what Linux desktops and terminals look for: the
# two programs, the desktop entry with its icons and metainfo, the manual pages and the
# documents, all of one version, each accepted by its own validator where it is at hand, and
# all under names of the patcher's own, none the game's, so that a package of the game can be
# installed beside it.
# usage: cmake -DBUILD_DIR=... -DPREFIX=... -P check-install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
load_cache("${BUILD_DIR}" READ_WITH_PREFIX build_ CMAKE_PROJECT_VERSION)
set(version "${build_CMAKE_PROJECT_VERSION}")

set(doc share/doc/bramblecourt-money-patcher)
foreach(file bin/bramblecourt-money-patcher bin/moneypatch
             share/man/man1/moneypatch.1.gz share/man/man1/bramblecourt-money-patcher.1.gz
             ${doc}/copyright ${doc}/changelog.gz ${doc}/README.md)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# Every installed name is the patcher's: the command moneypatch's, the package's, or the
# desktop id; documents go to the package's own folder. A name such as bin/Bramblecourt or
# bramblecourt.png is the game's to take.
file(GLOB_RECURSE installed_files LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
foreach(file IN LISTS installed_files)
    get_filename_component(name "${file}" NAME)
    if(NOT file MATCHES "^${doc}/"
       AND NOT name MATCHES "^(moneypatch|bramblecourt-money-patcher|org\\.bramblecourt\\.MoneyPatcher)(\\.|$)")
        message(FATAL_ERROR "installed under a name not its own: ${file}")
    endif()
endforeach()

# One desktop entry, and the metainfo that names it as its launchable under the same id.
file(GLOB desktop_entries RELATIVE "${PREFIX}/share/applications" "${PREFIX}/share/applications/*.desktop")
file(GLOB metainfo_files "${PREFIX}/share/metainfo/*.metainfo.xml")
list(LENGTH desktop_entries entries)
list(LENGTH metainfo_files metainfos)
if(NOT entries EQUAL 1 OR NOT metainfos EQUAL 1)
    message(FATAL_ERROR "want one desktop entry and one metainfo file, got: ${desktop_entries} ${metainfo_files}")
endif()
file(READ "${metainfo_files}" metainfo)
string(REGEX MATCH "<id>([^<]*)</id>" _ "${metainfo}")
set(id "${CMAKE_MATCH_1}")
if(NOT desktop_entries STREQUAL "${id}.desktop"
   OR NOT metainfo MATCHES "<launchable type=\"desktop-id\">${desktop_entries}</launchable>"
   OR NOT metainfo_files MATCHES "/${id}\\.metainfo\\.xml$")
    message(FATAL_ERROR "desktop entry ${desktop_entries} and metainfo id ${id} do not match")
endif()
# The entry starts an installed program by its name and shows the icon named as the entry,
# at both sizes; the metainfo names the same icon, and every program it provides is installed
# with its manual page, as is every other installed program.
file(STRINGS "${PREFIX}/share/applications/${desktop_entries}" exec REGEX "^Exec=")
file(STRINGS "${PREFIX}/share/applications/${desktop_entries}" icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
if(NOT EXISTS "${PREFIX}/bin/${exec}")
    message(FATAL_ERROR "the desktop entry starts ${exec}, which is not installed in bin/")
endif()
if(NOT icon STREQUAL id OR NOT metainfo MATCHES "<icon type=\"stock\">${id}</icon>")
    message(FATAL_ERROR "the desktop entry's icon ${icon} and the metainfo's are not ${id}")
endif()
foreach(size 32x32 256x256)
    if(NOT EXISTS "${PREFIX}/share/icons/hicolor/${size}/apps/${icon}.png")
        message(FATAL_ERROR "no ${size} icon ${icon}.png")
    endif()
endforeach()
string(REGEX MATCHALL "<binary>[^<]*</binary>" provided "${metainfo}")
file(GLOB programs RELATIVE "${PREFIX}/bin" "${PREFIX}/bin/*")
string(REGEX REPLACE "</?binary>" "" provided "${provided}")
list(SORT provided)
if(NOT provided STREQUAL programs)
    message(FATAL_ERROR "the metainfo provides ${provided}, but bin/ holds ${programs}")
endif()
foreach(program IN LISTS programs)
    if(NOT EXISTS "${PREFIX}/share/man/man1/${program}.1.gz")
        message(FATAL_ERROR "the program ${program} has no manual page")
    endif()
endforeach()
if(NOT metainfo MATCHES "<release version=\"${version}\"")
    message(FATAL_ERROR "metainfo does not show the release ${version}")
endif()
execute_process(COMMAND "${PREFIX}/bin/moneypatch" --version OUTPUT_VARIABLE shown RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT shown MATCHES "^moneypatch [^\n]*${version}\n")
    message(FATAL_ERROR "moneypatch --version does not show ${version}: ${shown}")
endif()

# Runs a validator; a failure or anything it says on standard error fails the check.
function(validate)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0 OR NOT err STREQUAL "")
        message(FATAL_ERROR "${ARGN}: ${result}\n${out}${err}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    validate(${DESKTOP_FILE_VALIDATE} "${PREFIX}/share/applications/${desktop_entries}")
    if(NOT output STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate: ${output}")
    endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    validate(${APPSTREAMCLI} validate --no-net "${metainfo_files}")
endif()

# The pages render without a warning, and each has the sections a reader looks for.
# moneypatch(1) also gets a section for every heading of the program's own --help.
find_program(MAN man)
if(MAN)
    execute_process(COMMAND "${PREFIX}/bin/moneypatch" --help OUTPUT_VARIABLE help)
    set(sections "NAME" "DESCRIPTION" "EXIT STATUS" "FILES" "SEE ALSO")
    foreach(heading_and_section "Usage: ;SYNOPSIS" "Options:;OPTIONS" "Examples:;EXAMPLES"
                                "Backups:;BACKUPS" "Patching only the money:;PATCHING ONLY THE MONEY")
        list(GET heading_and_section 0 heading)
        list(GET heading_and_section 1 section)
        if(help MATCHES "(^|\n)${heading}")
            list(APPEND sections "${section}")
        endif()
    endforeach()
    set(window_sections "NAME;SYNOPSIS;BEFORE YOU START;DESCRIPTION;UNDO;PATCHING ONLY THE MONEY;SEE ALSO")
    foreach(page_and_sections "moneypatch;${sections}" "bramblecourt-money-patcher;${window_sections}")
        list(POP_FRONT page_and_sections page)
        validate(${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -l "${PREFIX}/share/man/man1/${page}.1.gz")
        foreach(section IN LISTS page_and_sections)
            if(NOT output MATCHES "\n${section}\n")
                message(FATAL_ERROR "${page}(1) has no ${section} section:\n${output}")
            endif()
        endforeach()
        if(NOT output MATCHES "${version}")
            message(FATAL_ERROR "${page}(1) does not show the version ${version}")
        endif()
    endforeach()
endif()
file(REMOVE_RECURSE "${PREFIX}")
