# Run at install time (cmake --install, cpack): writes the files that name
# installed paths for the prefix of this installation, and compresses the
# manual pages and the changelog as Debian wants them (gzip -9n: no name or
# time in the header, so two builds give the same bytes).
# gzip -9n of IN into OUT; a failure stops the installation.
function(TickerlensGzip IN OUT)
    execute_process(COMMAND gzip -9n -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip failed on ${IN}")
    endif()
endfunction()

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
        TickerlensGzip("${STAGE}/${page}.1" "${STAGE}/${page}.1.gz")
    endforeach()
    TickerlensGzip("${SOURCE}/debian/changelog" "${STAGE}/changelog.gz")
endfunction()
