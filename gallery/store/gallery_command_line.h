// The gallery's own splitting of a command text into arguments (the argument templates of gallery
// commands use it). Unlike the system's rules, single quotes quote too and a backslash escapes
// any character.
//
// Rules, character by character: white space outside quotes ends an argument (runs of it make
// nothing); a backslash escapes the next character, which is appended alone when it is a
// backslash or the quote of the open section, else after the backslash; an unescaped quote equal
// to the one that opened the section closes it, any other opens a section of its own kind; quote
// characters are never appended, but an argument of quotes alone is emitted empty.
#pragma once

#include <QString>
#include <QStringList>

// Appends the arguments of the text to the list.
void SplitCommandLine(const QString& text, QStringList& arguments);
