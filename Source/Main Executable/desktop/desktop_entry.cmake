# Writes the viewer's desktop entry at install time, for the viewer at PAGORA_VIEWER_PATH (the
# installed path, prefix included): configure_file(PAGORA_ENTRY_IN -> PAGORA_ENTRY_OUT).
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/DesktopExec.cmake")
desktop_exec_quote("${PAGORA_VIEWER_PATH}" PAGORA_VIEWER_EXEC PAGORA_VIEWER_TRY_EXEC)
configure_file("${PAGORA_ENTRY_IN}" "${PAGORA_ENTRY_OUT}" @ONLY)
