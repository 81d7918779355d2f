// The thumbnail of a document package for a file manager: the package's "preview.png" drawn into
// a bitmap of the size asked for, scaled to fit and centred on white.
//
// The caller hands over the file (IPersistFile::Load), tells the size it wants
// (IExtractImage::GetLocation) and takes the bitmap (IExtractImage::Extract).
#pragma once

#include <QString>

#include "platform/com/shell_thumbnails.h"
#include "platform/com/type_library.h"
#include "platform/com/unknown.h"

// Drawing needs QtGui, whose application object belongs to the program: a session has started
// when the process has a QGuiApplication as the object is made. A library cannot make one in
// the caller's place (only one application object can exist, and its thread becomes Qt's main
// thread), so without it nothing can be drawn.
class CGdiplusSession {
 public:
  CGdiplusSession();
  bool Started() const { return m_started; }

 private:
  bool m_started;
};

class CThumbnailExtractor : public CUnknownImpl<IExtractImage2, IPersistFile, IProvideClassInfo> {
 public:
  CThumbnailExtractor();
  ~CThumbnailExtractor() override;

  // IExtractImage, IExtractImage2
  HRESULT GetLocation(LPWSTR pathBuffer, DWORD bufferSize, DWORD* priority, const SIZE* size, DWORD colorDepth,
                      DWORD* flags) override;
  HRESULT Extract(HBITMAP* bitmap) override;
  HRESULT GetDateStamp(FILETIME* dateStamp) override;

  // IPersist, IPersistFile: only Load does anything.
  HRESULT GetClassID(CLSID* classId) override;
  HRESULT IsDirty() override;
  HRESULT Load(LPCOLESTR fileName, DWORD mode) override;
  HRESULT Save(LPCOLESTR fileName, BOOL remember) override;
  HRESULT SaveCompleted(LPCOLESTR fileName) override;
  HRESULT GetCurFile(LPOLESTR* fileName) override;

  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** typeInfo) override;

 private:
  QString m_filePath;
  SIZE m_size;
  DWORD m_colorDepth = 0;  // kept, not used
  CGdiplusSession m_gdiplus;
};
