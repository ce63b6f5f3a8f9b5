# Run by `cmake --install` and cpack: fills the version, the date and the folders of this
# installation into the manual pages, compresses them as Debian wants (gzip -9n) and installs
# them into SONDRIX_MAN_DIR/man1. The variables come from packaging/CMakeLists.txt.
set(SONDRIX_MAN_PROGRAM_DIR "${CMAKE_INSTALL_PREFIX}/${SONDRIX_PROGRAM_DIR}")
set(SONDRIX_MAN_DOC_DIR "${CMAKE_INSTALL_PREFIX}/${SONDRIX_DOC_DIR}")
foreach(page sondrix.1 sondrix-host.1)
    configure_file("${SONDRIX_MAN_SOURCE_DIR}/${page}.in" "${SONDRIX_MAN_BINARY_DIR}/${page}"
                   @ONLY)
    execute_process(COMMAND "${SONDRIX_GZIP}" -9n -c "${SONDRIX_MAN_BINARY_DIR}/${page}"
                    OUTPUT_FILE "${SONDRIX_MAN_BINARY_DIR}/${page}.gz" COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL "${SONDRIX_MAN_BINARY_DIR}/${page}.gz"
         DESTINATION "${CMAKE_INSTALL_PREFIX}/${SONDRIX_MAN_DIR}/man1")
endforeach()
