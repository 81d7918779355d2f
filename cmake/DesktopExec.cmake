# desktop_exec_quote(<path> <exec variable> <try-exec variable>): the forms of a program's path in
# a desktop key file (a desktop entry, a thumbnailer entry).
#
# Exec is a command line: the path is double-quoted, with \ " ` and $ escaped inside the quotes
# and % doubled, so a prefix with blanks or quotes stays one argument. TryExec is a plain path,
# not a command line, and takes no quotes. In both, the key file's own escape doubles every
# backslash.
function(desktop_exec_quote path exec_variable try_exec_variable)
  string(REPLACE "\\" "\\\\" try_exec "${path}")
  string(REPLACE "\\" "\\\\" exec "${path}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "\"${exec}\"")
  set(${exec_variable} "${exec}" PARENT_SCOPE)
  set(${try_exec_variable} "${try_exec}" PARENT_SCOPE)
endfunction()
