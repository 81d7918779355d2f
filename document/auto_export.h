// CAutoExportSettings: how a document exports itself on its own (format, interval, image width,
// folder), and their file "settings.xml" with its one element "AutoExport".
//
// Rules: numbers are written and read without regard to the locale. Interval 0 is off, -1 every
// page change, a positive value minutes. Reading changes the settings in place; a file with an
// unknown type, or without a time or path, switches the export off (interval 0) and may leave the
// rest partly read. The image width is written only for the picture formats.
#pragma once

#include <QString>

#include "core/files/path.h"
#include "platform/com/hresult.h"

class TiXmlElement;
struct IKAVRAXMLWriter;

enum AutoExportType : int {
  kAutoExportNone = 0,
  kAutoExportHtml = 1,
  kAutoExportBmp = 2,
  kAutoExportJpeg = 3,
  kAutoExportPdf = 4,
  kAutoExportPng = 6,
  kAutoExportGif = 7,
  kAutoExportPpt = 8,
  kAutoExportVqk = 9,
};

inline constexpr int kAutoExportOnPageChange = -1;
inline constexpr int kAutoExportDefaultImageWidth = 800;

class CAutoExportSettings {
 public:
  CAutoExportSettings() = default;

  // Both answer whether the value changed.
  bool SetType(int type);
  bool SetInterval(int interval);
  int GetType() const { return m_type; }
  int GetInterval() const { return m_interval; }
  void SetImageWidth(int width) { m_imageWidth = width; }
  int GetImageWidth() const { return m_imageWidth; }
  void SetFolder(const QString& folder) { m_folder = folder; }
  const QString& GetFolder() const { return m_folder; }

  HRESULT WriteElement(IKAVRAXMLWriter* writer) const;
  HRESULT WriteFile(const CFilePath& path) const;
  HRESULT ReadElement(const TiXmlElement* element);
  HRESULT ReadFile(const CFilePath& path);

 private:
  int m_type = kAutoExportNone;
  int m_interval = 0;
  int m_imageWidth = kAutoExportDefaultImageWidth;
  QString m_folder;
};
