// The twelve script functions of the program, as the engine's function table: the page moves,
// which ask the page navigator, the page changes, which ask the document mutator, and alert.
//
// Rules: a function looks its service up in the broker at every call and caches nothing; an
// absent service makes the moves and changes do nothing, getPageName answer undefined, and
// setPageName, displayPage and getPageId fail the script. Page identifiers and names are taken
// and given as strings only (a number, even one that names a page, fails). A failing function
// stops the script without an error report. alert shows nothing. Every function is read-only and
// permanent on the global object.
#pragma once

struct JSFunctionSpec;

// The table, ended by an empty entry.
const JSFunctionSpec* ScriptFunctions();
// The number of functions in it.
int ScriptFunctionCount();
