// The pieces of a "multipart/form-data" body as the usage-log upload sends it: a boundary, the
// part of a text field, the header of a file part, the trailer, and the byte lengths of the
// parts, so that the request can announce its exact length before the first byte goes out.
//
// Body: for a text field "--B" CRLF, the disposition line CRLF, CRLF, the value CRLF; for a file
// "--B" CRLF, the disposition line with its file name CRLF, the content type line CRLF, CRLF, the
// file's bytes CRLF; then "--B--" CRLF. Texts become narrow in the ANSI code page of the locale
// (unmappable characters as "?"), which is what the service reads.
#pragma once

#include <QString>
#include <string>

#include "core/files/path.h"

// A text as the form carries it: narrow, in the ANSI code page.
std::string ToFormText(const QString& text);
// 27 hyphens and 12 upper-case hexadecimal digits of three pseudo-random numbers (0 to 7FFF).
QString MakeMultipartBoundary();
// From the first boundary line to the empty line before a text field's value.
std::string FormatFormFieldPart(const QString& boundary, const QString& fieldName);
// From the boundary line to the empty line before a file's bytes.
std::string FormatFilePartHeader(const QString& boundary, const QString& partName, const QString& fileName,
                                 const QString& contentType);
// "--B--" CRLF.
std::string FormatMultipartTrailer(const QString& boundary);
// The bytes of a text field's whole part, its value and line end included.
long long MeasureFormFieldPart(const QString& boundary, const QString& fieldName, const QString& value);
// The bytes of a file part: its header (with the file's base name), the file's bytes and the
// line end after them; adds the file's size to the total. -1 when the file cannot be examined.
long long MeasureFilePart(const QString& boundary, const QString& partName, const CFilePath& file,
                          const QString& contentType, long long* totalFileSize);
