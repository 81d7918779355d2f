# Writes the thumbnailer entry at install time, for the host at PGRTHUMBS_HOST_PATH (the installed
# path, prefix included): configure_file(PGRTHUMBS_ENTRY_IN -> PGRTHUMBS_ENTRY_OUT).
#
# The entry is a desktop key file. Exec is a command line: the path is double-quoted, with \ " `
# and $ escaped inside the quotes and % doubled, so a prefix with blanks or quotes stays one
# argument. TryExec is a plain path, not a command line, and takes no quotes. In both, the key
# file's own escape doubles every backslash.
set(host "${PGRTHUMBS_HOST_PATH}")
string(REPLACE "\\" "\\\\" try_exec "${host}")

string(REPLACE "\\" "\\\\" exec "${host}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "\"${exec}\"")

set(PGRTHUMBS_HOST_TRY_EXEC "${try_exec}")
set(PGRTHUMBS_HOST_EXEC "${exec}")
configure_file("${PGRTHUMBS_ENTRY_IN}" "${PGRTHUMBS_ENTRY_OUT}" @ONLY)
