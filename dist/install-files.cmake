# Run at install time (cmake --install, cpack): writes the files that name
# installed paths for the prefix of this installation, and compresses the
# manual pages and the changelog as Debian wants them (gzip -9n: no name or
# time in the header, so two builds give the same bytes).
# A function, so that nothing leaks into the rest of the install script. Its
# arguments: dist/, a build folder to write into, the bin and data folders as
# configured (relative to the prefix, or absolute) and the version.
function(TickerlensInstallFiles SOURCE STAGE BINDIR DATADIR PROJECT_VERSION)
    foreach(dir BINDIR DATADIR)
        if(IS_ABSOLUTE "${${dir}}")
            set(FULL_${dir} "${${dir}}")
        else()
            set(FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
        endif()
    endforeach()
    set(BINDIR "${FULL_BINDIR}")
    set(DATADIR "${FULL_DATADIR}/tickerlens")

    file(MAKE_DIRECTORY "${STAGE}")
    configure_file("${SOURCE}/tickerlens-quoteserver.service.in" "${STAGE}/tickerlens-quoteserver.service" @ONLY)
    foreach(page tickerlens tickerlens-quoteserver tickerlens-tabledump)
        configure_file("${SOURCE}/man/${page}.1.in" "${STAGE}/${page}.1" @ONLY)
        execute_process(COMMAND gzip -9n -c "${STAGE}/${page}.1" OUTPUT_FILE "${STAGE}/${page}.1.gz"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "gzip failed on ${page}.1")
        endif()
    endforeach()
    execute_process(COMMAND gzip -9n -c "${SOURCE}/debian/changelog" OUTPUT_FILE "${STAGE}/changelog.gz"
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip failed on the changelog")
    endif()
endfunction()
