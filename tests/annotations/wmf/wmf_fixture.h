// Small Windows metafiles made in the tests: a standard header (optionally after a placeable
// header with its checksum) and records given as functions and 16-bit parameters.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Collects metafile records as 16-bit words and turns them into the bytes of a whole file on
// request. The setters return the builder so that calls can be chained, and only the order of the
// records matters, since headers are put together at the end from the stored settings. Building
// the bytes leaves the builder unchanged, so one builder can give several variants. Wrong sizes
// and checksums can be asked for, to make damaged files.
class CWmfBuilder {
 public:
  CWmfBuilder& Record(uint16_t function, std::initializer_list<int> params) {
    // The size counts words and includes the record's own 3: two for the size, low word first, and
    // one for the function. Four parameters therefore give 7.
    m_records.push_back(static_cast<uint16_t>((3 + params.size()) & 0xFFFF));
    m_records.push_back(static_cast<uint16_t>((3 + params.size()) >> 16));
    m_records.push_back(function);
    for (int p : params) m_records.push_back(static_cast<uint16_t>(p));
    return *this;
  }
  // A record whose size field says what the test wants, whatever follows it.
  CWmfBuilder& RawRecord(uint32_t sizeWords, uint16_t function, std::initializer_list<int> params) {
    m_records.push_back(static_cast<uint16_t>(sizeWords & 0xFFFF));
    m_records.push_back(static_cast<uint16_t>(sizeWords >> 16));
    m_records.push_back(function);
    for (int p : params) m_records.push_back(static_cast<uint16_t>(p));
    return *this;
  }
  CWmfBuilder& Placeable(uint16_t unitsPerInch, bool goodChecksum = true) {
    m_placeable = true;
    m_unitsPerInch = unitsPerInch;
    m_goodChecksum = goodChecksum;
    return *this;
  }
  // The value is stored as given and not worked out from the records, so a test can make the
  // header disagree with them.
  CWmfBuilder& LargestRecord(uint32_t words) {
    m_largest = words;
    return *this;
  }
  // The bytes without the end-of-file record, when asked.
  QByteArray Bytes(bool withEof = true) const {
    std::vector<uint16_t> w;
    if (m_placeable) {
      // The checksum is the XOR of these ten words and follows them as the eleventh. Flipping its
      // lowest bit gives one that is certain to be wrong.
      std::vector<uint16_t> h = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 1000, m_unitsPerInch, 0, 0};
      uint16_t sum = 0;
      for (uint16_t v : h) sum ^= v;
      h.push_back(m_goodChecksum ? sum : static_cast<uint16_t>(sum ^ 1));
      w.insert(w.end(), h.begin(), h.end());
    }
    std::vector<uint16_t> records = m_records;
    if (withEof) records.insert(records.end(), {3, 0, 0});
    // The total covers the 9 words of the standard header and the records, but not the placeable
    // header. With only the end-of-file record it is 9 + 3 = 12.
    const uint32_t total = static_cast<uint32_t>(9 + records.size());
    w.insert(w.end(), {1, 9, 0x0300, static_cast<uint16_t>(total & 0xFFFF), static_cast<uint16_t>(total >> 16), 0,
                       static_cast<uint16_t>(m_largest & 0xFFFF), static_cast<uint16_t>(m_largest >> 16), 0});
    w.insert(w.end(), records.begin(), records.end());
    QByteArray bytes;
    // Each word is written low byte first, whatever the byte order of the machine.
    for (uint16_t v : w) {
      bytes.append(static_cast<char>(v & 0xFF));
      bytes.append(static_cast<char>(v >> 8));
    }
    return bytes;
  }
  bool Save(const QString& path, bool withEof = true) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(Bytes(withEof)) >= 0;
  }

 private:
  std::vector<uint16_t> m_records;
  bool m_placeable = false;
  bool m_goodChecksum = true;
  uint16_t m_unitsPerInch = 0;
  uint32_t m_largest = 16;
};

// Records used by the tests.
namespace wmf {
constexpr uint16_t kSaveDC = 0x001E, kRestoreDC = 0x0127, kSetStretchBltMode = 0x0107, kSetWindowOrg = 0x020B,
                   kSetWindowExt = 0x020C, kMoveTo = 0x0214, kLineTo = 0x0213, kPolygon = 0x0324, kPolyline = 0x0325,
                   kPolyPolygon = 0x0538, kRectangle = 0x041B, kRoundRect = 0x061C, kEllipse = 0x0418,
                   kIntersectClipRect = 0x0416, kArc = 0x0817, kPie = 0x081A, kCreatePen = 0x02FA,
                   kCreateBrush = 0x02FC, kCreateFont = 0x02FB, kSelectObject = 0x012D, kDeleteObject = 0x01F0,
                   kStretchDib = 0x0F43;
}  // namespace wmf
