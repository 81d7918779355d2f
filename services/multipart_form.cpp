/*
 * Builds the text around a form's fields and files and works out how many bytes each part takes.
 * The measuring functions call the same formatting functions that produce the headers and count
 * their narrow output, so a header change alters text and length together. The formatting
 * functions stop at the empty line before the content; the value or file bytes and the line end
 * behind them are the caller's to send, and the measures already count them.
 */
#include "services/multipart_form.h"

#include <cstdlib>

#include "core/files/file_system.h"
#include "platform/win/numbers.h"
#include "platform/win/text.h"

namespace {

constexpr int kBoundaryHyphens = 27;
constexpr char kLineEnd[] = "\r\n";
// Must equal the length of kLineEnd without its terminating zero.
constexpr long long kLineEndBytes = 2;
// The service has always seen boundaries of 15-bit numbers (0 to 7FFF in each group); this
// runtime's generator gives 31 bits.
constexpr unsigned kRandomPartMask = 0x7FFF;

unsigned RandomPart() { return static_cast<unsigned>(std::rand()) & kRandomPartMask; }

std::string Narrow(const QString& text) { return ToFormText(text); }

}  // namespace

std::string ToFormText(const QString& text) {
  return platform::Utf16ToAnsi(std::u16string_view(platform::WStr(text), static_cast<size_t>(text.size())));
}

QString MakeMultipartBoundary() {
  // Separate statements fix the order of the three draws; as function arguments their order would
  // be unspecified.
  const unsigned first = RandomPart();
  const unsigned second = RandomPart();
  const unsigned third = RandomPart();
  // %04X pads each group, so 0x1F becomes "001F" and the boundary is always 39 characters long.
  return QString(kBoundaryHyphens, u'-') +
         QString::fromStdString(platform::CFormat("%04X%04X%04X", first, second, third));
}

std::string FormatFormFieldPart(const QString& boundary, const QString& fieldName) {
  return "--" + Narrow(boundary) + kLineEnd + "Content-Disposition: form-data; name=\"" + Narrow(fieldName) + "\"" +
         kLineEnd + kLineEnd;
}

std::string FormatFilePartHeader(const QString& boundary, const QString& partName, const QString& fileName,
                                 const QString& contentType) {
  return "--" + Narrow(boundary) + kLineEnd + "Content-Disposition: form-data; name=\"" + Narrow(partName) +
         "\"; filename=\"" + Narrow(fileName) + "\"" + kLineEnd + "Content-Type: " + Narrow(contentType) + kLineEnd +
         kLineEnd;
}

std::string FormatMultipartTrailer(const QString& boundary) { return "--" + Narrow(boundary) + "--" + kLineEnd; }

long long MeasureFormFieldPart(const QString& boundary, const QString& fieldName, const QString& value) {
  // Counts narrow bytes, not QString characters. With a 39-character boundary, field "a" and value
  // "xy": 87 for the header, 2 for the value and 2 for the line end make 91.
  return static_cast<long long>(FormatFormFieldPart(boundary, fieldName).size() + Narrow(value).size()) + kLineEndBytes;
}

long long MeasureFilePart(const QString& boundary, const QString& partName, const CFilePath& file,
                          const QString& contentType, long long* totalFileSize) {
  CFileStamp stamp;
  // Returns before the total is touched, so a failed file adds nothing to it.
  if (!GetFileStamp(file, &stamp)) return -1;
  const long long size = static_cast<long long>(stamp.size);
  // Added rather than assigned, so one variable can run through several files; null skips it.
  // Headers and line ends are not in this sum.
  if (totalFileSize) *totalFileSize += size;
  return static_cast<long long>(FormatFilePartHeader(boundary, partName, file.GetFileNamePart(), contentType).size()) +
         size + kLineEndBytes;
}
