// The annotation records of legacy binary documents (the lists "FGANN" and "BGANN" of each page):
// reading each kind by its class identifier, and writing it as one element of a legacy XML page.
//
// Rules: every count and size in a record is checked against what its stream holds, so a damaged
// record fails its list (and with it the conversion) rather than reading past its end; groups nest
// at most kMaxGroupDepth deep, and a deeper one fails the conversion with a message
// (kGroupsNestedTooDeep) rather than dropping what it holds. Pictures are turned into PNG in
// memory: no scratch file is left. Ink whose source rectangle has no width or height keeps its
// points as unscaled offsets.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "Source/Components/PGRFileConverter/legacy_values.h"
#include "platform/com/guid.h"
#include "platform/win/errors.h"

struct IKAVRAXMLWriter;

class CLegacyRecord;
using CLegacyRecordList = std::vector<std::unique_ptr<CLegacyRecord>>;

constexpr int kMaxGroupDepth = 64;
// The failure of a group nested deeper: it passes through every enclosing list and group, whose
// other failures a group ignores.
constexpr HRESULT kGroupsNestedTooDeep = HRESULT_FROM_WIN32(ERROR_STACK_OVERFLOW);

class CLegacyRecord {
 public:
  explicit CLegacyRecord(const GUID& classId) : m_classId(classId) {}
  virtual ~CLegacyRecord() = default;
  // The base read (field and attribute blocks), then the kind's own values; 0 or a failure code.
  // A short read throws CLegacyReadError, which AnnotationListLoader turns into its code.
  virtual HRESULT Read(CLegacyValueReader& stream, int depth);
  virtual bool ReadField(unsigned tag, unsigned length, CLegacyValueReader& stream);
  virtual HRESULT Write(IKAVRAXMLWriter* writer) = 0;

  float x = 0, y = 0, width = 0, height = 0;
  int32_t colour = 0;
  int alpha = 255;

 protected:
  void ReadBase(CLegacyValueReader& stream);
  HRESULT WriteStrokeAttributes(IKAVRAXMLWriter* writer, int strokeWidth) const;
  GUID m_classId;
};

// Reads one annotation list into records; 0, E_OUTOFMEMORY, kGroupsNestedTooDeep or E_UNEXPECTED. Messages go to
// standard output.
HRESULT ReadAnnotationList(CLegacyValueReader& stream, CLegacyRecordList& records, int depth = 0);
// Reads the class identifier and the record it names; 0 with the record, E_FAIL for a refused
// identifier, or the record's read failure.
HRESULT AnnotationListLoader(CLegacyValueReader& stream, std::unique_ptr<CLegacyRecord>& record, int depth = 0);

// Drawing mode to alpha: the copy pen (13) is opaque, anything else half transparent.
inline int AlphaOfDrawingMode(unsigned mode) { return mode == 13 ? 255 : 128; }
// A text record's font size from its two sizes.
int LegacyFontSize(int s1, int s2);
// The text split at every "\r\n", a last empty part dropped.
std::vector<QString> SplitTextLines(const QString& text);
// The paragraphs of the text lines, as the text record writes them.
std::vector<QString> GroupTextParagraphs(const std::vector<QString>& lines);
// The converter's console output (UTF-8 on standard output).
void WriteConsole(const QString& text);
