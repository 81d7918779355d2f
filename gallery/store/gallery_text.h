// The small text functions every gallery Part shares: splitting and joining, trimming, UTF-8 in
// both directions, XML escaping, file URLs, the djb2 path hash, element paths over parsed XML,
// the name-safe form of a title and the writability probe of a path. They keep no state; every
// result is a new text owned by the caller, and null texts count as empty.
//
// UTF-8: a valid surrogate pair is one 4-byte sequence both ways. Older gallery files wrote each
// surrogate half as a 3-byte sequence; those still decode, to the same pair.
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/files/path.h"
#include "platform/com/hresult.h"

class TiXmlElement;
struct CGalleryStringList;

// The default separators of keyword lists.
inline constexpr char16_t kGalleryDefaultSeparators[] =
    u"\u0008\u0009\u000A\u000B\u000C\u000D\u0020\u00A0\u00A5\u2000\u2001\u2002\u2003\u2004\u2005\u2006"
    u"\u2007\u2008\u2009\u200A\u200B\u202F\u205F\u3000\uFEFF";

// Appends the maximal runs of non-separators (separators null: the default set). With limit
// n > 0 the (n + 1)-th part takes the whole rest, trailing separators removed.
void SplitGalleryString(const char16_t* text, CGalleryStringList* parts, const char16_t* separators, int limit);
std::u16string JoinGalleryStrings(const CGalleryStringList* list, std::u16string_view separator);
// Appends as much of text as fits before the buffer's last unit and terminates; returns the new
// end. capacity 0 appends nothing (and writes nothing).
char16_t* AppendGalleryText(char16_t* buffer, const char16_t* text, size_t capacity);
// Without white space at either end: S_OK, or S_FALSE with "" when nothing remains.
HRESULT TrimGalleryText(const char16_t* text, std::u16string* trimmed);

std::string WideToUtf8String(std::u16string_view text);
// Stops at a 0 byte; malformed sequences give nothing and decoding resumes at the next byte that
// is not a continuation byte.
std::u16string Utf8ToWideString(std::string_view bytes);
// Counting forms: with no buffer (or size 0) the size needed, terminator included; otherwise at
// most size − 1 units and a terminator, and the units written, terminator included. A count or
// length of -1 means up to the terminator.
size_t WideToUtf8(const char16_t* text, ptrdiff_t count, char* buffer, size_t size);
size_t Utf8ToWide(const char* bytes, ptrdiff_t length, char16_t* buffer, size_t count);

// UTF-8 with & < > " ' escaped.
std::string EscapeXmlToUtf8(std::u16string_view text);
// prefix null: "file:///". Backslashes become "/", a space follows the replacement (" ", "+", or
// "%20" for anything else), the URL-safe set stays, every other byte is %XX.
std::u16string PathToFileUrl(std::u16string_view path, const char* prefix, char16_t spaceReplacement);
// djb2 over the UTF-16 code units: h = h × 33 + c from 5381, modulo 2^32.
uint32_t HashGalleryPath(std::u16string_view text);

// The first child of each name in turn; null as soon as one is missing.
TiXmlElement* FindXmlChildPath(TiXmlElement* element, std::initializer_list<const char*> names);
// The same, appending an empty element wherever one is missing; null only for a null element.
TiXmlElement* EnsureXmlChildPath(TiXmlElement* element, std::initializer_list<const char*> names);

// At most 30 characters: white-space runs become "_", digits and letters stay (a to z upper-
// cased), the rest is dropped; "Untitled" for an empty text.
std::u16string MakeGalleryFileTitle(std::u16string_view text);
// An existing file: not read-only. Otherwise creates the folders, writes CR LF, checks that the
// file exists, deletes it (the folders stay).
bool CanCreateGalleryFile(const CFilePath& path);

// Between gallery texts and the program's wide texts and paths (null gives an empty one).
QString GalleryTextToQString(const char16_t* text);
CFilePath GalleryTextToPath(const char16_t* text);
