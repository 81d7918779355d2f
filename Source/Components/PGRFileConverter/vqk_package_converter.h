// Turns one legacy XML document into the unpacked folder of a package while the streaming parser
// reads it: a page file per page, the inline media, attachments and shared items as files of their
// folders, then the manifest, the metadata and the preview.
//
// Rules: every name that comes from the document (attachment names, item ids, the names of a
// Flash object's files) is reduced to file-name components and stays inside the package folder; a page file that cannot
// be written fails the conversion; an element never gets the same attribute name twice from the rewriting.
#pragma once

#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Source/Components/PGRFileConverter/streaming_xml_parser.h"
#include "core/files/path.h"
#include "core/xml/xml_writer.h"

class TiXmlElement;

enum PackageKind : int { kDocumentPackage = 0, kGalleryCollection = 1, kGalleryItem = 2, kTemplatePackage = 3 };

class CVqkPackageConverter final : public IStreamingXmlHandler {
 public:
  CVqkPackageConverter(const CFolderPath& package, const CFolderPath& images, const CFolderPath& sounds,
                       const CFolderPath& videos, const CFolderPath& attachments, const CFolderPath& metadata,
                       int kind);
  ~CVqkPackageConverter() override = default;

  HRESULT StartElement(CStreamingXmlParser& parser, const std::string& name, const std::vector<std::string>& names,
                       const std::vector<std::string>& values) override;
  HRESULT EndElement(CStreamingXmlParser& parser, const std::string& name) override;
  HRESULT Characters(CStreamingXmlParser& parser, const std::string& text) override;
  HRESULT RawText(const std::string& text) override;
  bool GetDataFilePath(CStreamingXmlParser& parser, const std::string& element, const std::string& attribute,
                       CFilePath& path) override;
  HRESULT OnDataFile(const CFilePath& file, CStreamingXmlParser& parser, const std::string& element,
                     const std::string& attribute, const std::vector<std::string>& names,
                     const std::vector<std::string>& values) override;

  HRESULT WriteManifestAndMetadata(const CFilePath& manifest, const CFilePath& metadata);
  HRESULT WritePreview(const CFilePath& preview);

  const std::vector<CFilePath>& Pages() const { return m_pages; }
  const std::vector<std::pair<std::string, QString>>& Attachments() const { return m_attachments; }
  const QString& Title() const { return m_title; }
  const QString& ContentType() const { return m_contentType; }
  QString MimeType() const;

 private:
  IKAVRAXMLWriter* Output() const;
  std::string ContentRoot() const;
  HRESULT RewriteMedia(const std::string& element, std::vector<std::string>& names, std::vector<std::string>& values);
  void RewriteFlash(const std::string& element, std::vector<std::string>& names, std::vector<std::string>& values);
  HRESULT DecodeInline(const std::string& value, const CFolderPath& folder, const QString& name, CFilePath& file);
  HRESULT WritePage();
  HRESULT ReadAttachments();
  // Writes the movie and resources of a parsed Flash object block under the package and maps its
  // references to the movie's path; keeps its help, about and host element for later Flash
  // elements. E_FAIL when its `flash` child has no reference.
  HRESULT ProcessFlashBlock(TiXmlElement* block);
  void WriteFlashChildren(IKAVRAXMLWriter* out) const;

  CComPtr<IKAVRAXMLWriter> m_block, m_pattern, m_text;
  int m_textDepth = 0, m_patternDepth = 0;
  std::string m_fancypenPath, m_backgroundPath;
  int m_pageCount = 0, m_videoCount = 0, m_soundCount = 0, m_imageCount = 0, m_attachmentCount = 0;
  CFolderPath m_package, m_images, m_sounds, m_videos, m_attachmentsFolder, m_metadata, m_flash;
  int m_kind;
  QString m_contentType = QStringLiteral("image/xml+svg");
  QString m_title;
  std::map<std::string, std::string> m_ids;
  std::string m_help, m_about, m_object;  // of the last Flash object block read
  std::vector<CFilePath> m_pages;
  std::vector<std::pair<std::string, QString>> m_attachments;
  std::map<std::string, std::vector<QString>> m_storedAttachments;  // Name as written -> stored files, in order
  // The number to try next for the "(n)" name of an attachment name that is taken, so that many
  // attachments of one name do not try every number from 1 again.
  std::map<QString, int> m_nextAttachmentNumber;
};

// The file-name component of a name from a document ("a\b\c.txt" gives "c.txt"); empty when no
// usable name is left ("..", "", a name of invalid characters only).
QString ConfinedFileName(const QString& name);

// Picture types by the first bytes: the extension and the MIME type.
std::pair<QString, QString> PictureTypeOfFile(const CFilePath& file);
