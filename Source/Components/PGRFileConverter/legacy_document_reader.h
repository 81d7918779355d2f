// The legacy binary document (".pgr"): a compound file of a version stream, a page list and one
// storage per page with its page information and two annotation lists, read here and written out
// as one legacy XML document.
//
// Rules: children of a storage are found by name without regard to case. Every message goes to
// standard output. The reader writes its XML into the target it is given and nothing else; the
// caller owns the target (a temporary working file) and removes it whatever the result.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "Source/Components/PGRFileConverter/legacy_records.h"
#include "core/files/path.h"

struct CLegacyPage {
  int32_t colour = 0xFFFFFF;
  QString title;
  int width = 0, height = 0;
  CLegacyRecordList foreground, background;
};

struct CLegacyStorage;

class CLegacyDocumentReader {
 public:
  CLegacyDocumentReader() = default;
  virtual ~CLegacyDocumentReader() = default;

  HRESULT Convert(const CFilePath& source, const CFilePath& target);
  HRESULT Open(const CFilePath& path);
  virtual HRESULT Load(const CFilePath& path);
  HRESULT ReadDocument(CLegacyStorage& storage);
  HRESULT ReadPageList(CLegacyStorage& storage);
  HRESULT ReadPage(CLegacyStorage& storage, CLegacyPage& page);
  HRESULT WriteVqk(const CFilePath& target);

  const std::vector<std::unique_ptr<CLegacyPage>>& Pages() const { return m_pages; }

 private:
  HRESULT WritePage(IKAVRAXMLWriter* writer, const CLegacyPage& page);
  void ReportOpenFailure(const CFilePath& path, HRESULT code);

  std::vector<int32_t> m_pageIds;
  std::vector<std::unique_ptr<CLegacyPage>> m_pages;
};

// The earliest legacy format (not a compound file; its first legacy long is 0x3A3F85E0).
bool IsVersion11Document(const CFilePath& path);

constexpr const char* kLegacyProgramName = "KAVRA Pagora";
