# The manual pages, built where the programs run (not when cross-building). moneypatch(1)
# comes from help2man, which reads the program's own --help and --version and adds the
# sections of cli/moneypatch.h2m, so the page cannot drift from the program.
# bramblecourt-money-patcher(1), the window's, is short and takes no options: it is kept as
# roff, and named as the installed command is.
if(CMAKE_CROSSCOMPILING OR WIN32)
    return()
endif()

set(manual_dir ${CMAKE_BINARY_DIR}/man)
# Pages carry the release's date, not the day of the build, in English whatever the locale of
# the build (help2man would translate its headings too).
execute_process(COMMAND date -u -d ${BRAMBLECOURT_RELEASE_DATE} +%s
                OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 date -u -d ${BRAMBLECOURT_RELEASE_DATE} "+%B %Y"
                OUTPUT_VARIABLE BRAMBLECOURT_MANUAL_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(manual_pages "")
find_program(HELP2MAN help2man)
if(HELP2MAN)
    # help2man knows "Options:" and "Examples:" paragraphs by name, but not the help's other
    # headings; the wrapper marks each as a section of its own.
    set(help_wrapper ${manual_dir}/moneypatch)
    set(headings "Backups\\|Patching only the money\\|Exit status")
    file(GENERATE OUTPUT ${help_wrapper}
         CONTENT "#!/bin/sh\n\"$<TARGET_FILE:moneypatch>\" \"$@\" | sed -e 's/^\\(${headings}\\):[[:space:]]*$/*\\1*/'\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    add_custom_command(
        OUTPUT ${manual_dir}/moneypatch.1
        COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE SOURCE_DATE_EPOCH=${release_epoch} LC_ALL=C.UTF-8
                ${HELP2MAN} --no-info --section=1 --include=${PROJECT_SOURCE_DIR}/cli/moneypatch.h2m
                --output=${manual_dir}/moneypatch.1 ${help_wrapper}
        DEPENDS moneypatch ${PROJECT_SOURCE_DIR}/cli/moneypatch.h2m ${help_wrapper}
        COMMENT "Writing the manual page moneypatch.1"
        VERBATIM)
    list(APPEND manual_pages moneypatch.1)
else()
    message(WARNING "help2man not found: moneypatch gets no manual page")
endif()

if(TARGET Bramblecourt)
    configure_file(${PROJECT_SOURCE_DIR}/resources/bramblecourt-money-patcher.1.in
                   ${manual_dir}/bramblecourt-money-patcher.1 @ONLY)
    list(APPEND manual_pages bramblecourt-money-patcher.1)
endif()

# Installed compressed, as Debian's policy wants; gzip -n leaves the name and time out.
set(compressed_pages "")
foreach(page IN LISTS manual_pages)
    add_custom_command(
        OUTPUT ${manual_dir}/${page}.gz
        COMMAND gzip -9n --force --keep ${manual_dir}/${page}
        DEPENDS ${manual_dir}/${page}
        VERBATIM)
    list(APPEND compressed_pages ${manual_dir}/${page}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
