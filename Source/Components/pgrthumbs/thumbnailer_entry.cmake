# Writes the thumbnailer entry at install time, for the host at PGRTHUMBS_HOST_PATH (the installed
# path, prefix included): configure_file(PGRTHUMBS_ENTRY_IN -> PGRTHUMBS_ENTRY_OUT). The host's
# path is quoted for the key file by desktop_exec_quote.
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/DesktopExec.cmake")
desktop_exec_quote("${PGRTHUMBS_HOST_PATH}" PGRTHUMBS_HOST_EXEC PGRTHUMBS_HOST_TRY_EXEC)
configure_file("${PGRTHUMBS_ENTRY_IN}" "${PGRTHUMBS_ENTRY_OUT}" @ONLY)
