// Data objects and Qt's mime data, each over the other: what other programs put on the clipboard
// or drop (QMimeData) as an IDataObject, and one of our data objects as QMimeData for the
// clipboard and for drags, rendered only when a reader asks.
//
// One table of formats (mime_data_object.cpp) says how they meet:
//   CF_UNICODETEXT, CF_TEXT   text/plain (CF_TEXT in Windows-1252)
//   CF_HDROP                  text/uri-list of local files
//   CF_DIB                    image/png (from another program: any picture Qt reads)
//   "Rich Text Format"        text/rtf
//   "UniformResourceLocator"  a URL of text/uri-list that is not a local file (reading only)
//   other registered formats  application/x-pagora-format;value="NAME", so that our own
//                             processes exchange them by name; other programs ignore the type.
// Rules: a CMimeDataObject is read-only (SetData answers E_NOTIMPL) and offers only global
// memory; it either borrows mime data that must outlive it, or owns a copy (CopyMimeData) that
// a drop target may keep. CDataObjectMimeData holds a reference to its data object and asks it
// for each format as a reader wants it.
#pragma once

#include <QMimeData>
#include <QString>
#include <memory>

#include "platform/com/data_object.h"

// The MIME type that carries a registered format between our processes.
QString MimeTypeOfRegisteredFormat(const QString& formatName);

// A copy of every format of the mime data.
std::unique_ptr<QMimeData> CopyMimeData(const QMimeData& data);

class CMimeDataObject final : public CUnknownImpl<IDataObject> {
 public:
  explicit CMimeDataObject(const QMimeData* data) : m_data(data) {}
  explicit CMimeDataObject(std::unique_ptr<QMimeData> owned) : m_owned(std::move(owned)), m_data(m_owned.get()) {}
  HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(const FORMATETC* format) override;
  HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;

 private:
  ~CMimeDataObject() override = default;
  // The block of the format, or null when it is not offered.
  HGLOBAL MakeBlock(CLIPFORMAT format) const;
  std::unique_ptr<QMimeData> m_owned;
  const QMimeData* m_data;
};

class CDataObjectMimeData final : public QMimeData {
 public:
  explicit CDataObjectMimeData(IDataObject* object);
  ~CDataObjectMimeData() override;
  IDataObject* DataObject() const { return m_object; }
  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  IDataObject* m_object;
};

// Every format of the data object rendered now, as mime data that no longer needs the object.
std::unique_ptr<QMimeData> RenderMimeData(IDataObject* object);
