/*
 * Both tests ask Qt's Unicode tables about a single UTF-16 unit, so half of a surrogate pair is
 * neither letter nor number.
 */
#include "platform/win/characters.h"

#include <QChar>

BOOL IsCharAlphaW(WCHAR c) { return QChar(c).isLetter() ? TRUE : FALSE; }

BOOL IsCharAlphaNumericW(WCHAR c) { return QChar(c).isLetterOrNumber() ? TRUE : FALSE; }
