// Manifest and metadata bytes, the package kinds and object MIME types, and the sorting of a
// working folder's media into the manifest's lists.
#include "document/manifest.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "annotations/annotation_base.h"
#include "annotations/annotation_factory.h"
#include "core/files/file_system.h"
#include "core/files/zip_package.h"

namespace {

QString FixedUuid() { return QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"); }
// Year, month, day, hour, minute and second. The single digits show the zero padding: the metadata
// must read 2026-03-04T05:06:07.
CMetadataTime FixedTime() { return {2026, 3, 4, 5, 6, 7}; }

// Fixed identifier and time for the test's lifetime.
class CFixedSources {
 public:
  // Both sources are shared by the process, so an object of this class has to exist before the
  // test writes anything whose bytes it compares.
  CFixedSources() {
    SetPackageUuidSource(&FixedUuid);
    SetMetadataTimeSource(&FixedTime);
  }
  ~CFixedSources() {
    SetPackageUuidSource(nullptr);
    SetMetadataTimeSource(nullptr);
    // The constructor does not set this one. It is cleared here for the test that does, so that
    // its "Test Build 7" does not reach later tests.
    SetManifestFileSource(std::string());
  }
};

// A file that cannot be opened gives the same empty string as an empty file; the comparisons in
// the tests then fail on the missing text.
std::string FileText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::string();
  return file.readAll().toStdString();
}

// A page object of any kind whose picture format can be chosen.
class CMimeObject final : public CAnnotationBase {
 public:
  CMimeObject(LONG kind, LONG format) : CAnnotationBase(nullptr), m_kind(kind), m_format(format) {}
  LONG GetKind() override { return m_kind; }
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  HRESULT GetProperty(CAnnProp& value) override {
    // Only a picture answers with the chosen format. For other kinds the request goes on to the
    // base class, and the format given to the constructor has no effect.
    if (value.GetId() == ANNPROP_IMAGE_FORMAT && m_kind == ANNKIND_PICTURE) {
      static_cast<CLongProp&>(value).SetValue(m_format);
      return S_OK;
    }
    // Answered for every kind, with an empty string when the test set nothing. The casts here and
    // above rely on the property's identifier fixing its class: a long for the format, a string
    // for sound and link.
    if (value.GetId() == ANNPROP_SOUND || value.GetId() == ANNPROP_LINK) {
      static_cast<CStringProp&>(value).SetValue(value.GetId() == ANNPROP_SOUND ? m_sound : m_link);
      return S_OK;
    }
    return CAnnotationBase::GetProperty(value);
  }
  QString m_sound, m_link;

 private:
  LONG m_kind, m_format;
};

}  // namespace

TEST(Manifest, ManifestAndMetadataBytes) {
  // Declared first so that it is destroyed last, after every write of the test has used the fixed
  // values.
  CFixedSources sources;
  SetManifestFileSource("Test Build 7");
  QTemporaryDir folder;
  const QString root = folder.path();
  // The lists are pages, images, sounds, attachments with their descriptions, Flash files, videos
  // and annotation metadata. Pages and media are given as full paths and must come out relative to
  // the manifest's folder, so root + "/images/cat.png" becomes images/cat.png. None of these files
  // exists: the manifest is made from the names alone.
  ASSERT_TRUE(WriteImsManifest(CFilePath(root + "/imsmanifest.xml"), {root + "/page0.svg", root + "/page3.svg"},
                               {root + "/images/cat.png"}, {root + "/sounds/bell.mp3"},
                               {QStringLiteral("attachments/notes & more.txt")}, {QStringLiteral("Notes")}, {},
                               {root + "/videos/clip.flv"}, {}));
  // The first page also supplies the href of the pages resource, and the gap between page0 and
  // page3 is kept. Lists without files, here flash and annotationmetadata, still get an empty
  // resource. The ampersand in the attachment's name is escaped.
  EXPECT_EQ(FileText(root + "/imsmanifest.xml"),
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            R"(<manifest identifier="id1" version="2006-01" kavrapagora:filesource="Test Build 7")"
            R"( xmlns="http://www.imsglobal.org/xsd/imscp_v1p1" xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_v1p3")"
            R"( xmlns:kavrapagora="http://www.kavratech.example/2006-01/pagora")"
            R"( xmlns:kavragallery="http://www.kavratech.example/2006-01/gallery">)"
            R"(<metadata><schema>ADL SCORM</schema><schemaversion>CAM 1.3</schemaversion>)"
            R"(<adlcp:location>metadata.xml</adlcp:location></metadata><organizations/><resources>)"
            R"(<resource identifier="pages" href="page0.svg" type="webcontent" adlcp:scormType="asset">)"
            R"(<file href="page0.svg"/><file href="page3.svg"/></resource>)"
            R"(<resource identifier="images"><file href="images/cat.png"/></resource>)"
            R"(<resource identifier="sounds"><file href="sounds/bell.mp3"/></resource>)"
            R"(<resource identifier="attachments">)"
            R"(<file href="attachments/notes &amp; more.txt" kavrapagora:description="Notes"/></resource>)"
            R"(<resource identifier="flash"/><resource identifier="videos"><file href="videos/clip.flv"/></resource>)"
            R"(<resource identifier="annotationmetadata"/></resources></manifest>)");

  // The title contains angle brackets to show that text is escaped: A <b> has to appear as A
  // &lt;b&gt;.
  ASSERT_EQ(WriteLomMetadataFile(CFilePath(root + "/metadata.xml"), QString::fromLatin1(kDocumentMimeType),
                                 QStringLiteral("A <b>")),
            S_OK);
  // The fixed identifier ends the randomid address, and the fixed time appears twice, as creation
  // time and as version. The description and keyword that nobody supplied hold the three bytes EF
  // BB BF, the same filler as an item's missing title.
  EXPECT_EQ(FileText(root + "/metadata.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\" "
            "xmlns:kavragallery=\"http://www.kavratech.example/2006-01/gallery\">"
            "<lom:metaMetadata><lom:identifier><lom:catalog>URI</lom:catalog>"
            "<lom:entry>http://www.adlnet.org/metadata/MDO_01</lom:entry></lom:identifier>"
            "<lom:metadataSchema>LOMv1.0</lom:metadataSchema><lom:metadataSchema>SCORM_CAM_v1.3</lom:metadataSchema>"
            "</lom:metaMetadata><lom:general><lom:identifier><lom:category>URI</lom:category>"
            "<lom:entry>http://id.kavratech.example/randomid?id=0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0</lom:entry>"
            "</lom:identifier><lom:title><lom:string language=\"en\">A &lt;b&gt;</lom:string></lom:title>"
            "<lom:description><lom:string language=\"en\">\xEF\xBB\xBF</lom:string></lom:description>"
            "<lom:keyword><lom:string language=\"en\">\xEF\xBB\xBF</lom:string></lom:keyword></lom:general>"
            "<lom:technical><lom:format>application/x-kavratech-pagora</lom:format></lom:technical>"
            "<lom:rights><lom:cost><lom:source>LOMv1.0</lom:source><lom:value>no</lom:value></lom:cost>"
            "<lom:copyrightAndOtherRestrictions><lom:source>LOMv1.0</lom:source><lom:value>yes</lom:value>"
            "</lom:copyrightAndOtherRestrictions>"
            "<lom:description><lom:string language=\"en\">\xEF\xBB\xBF</lom:string></lom:description></lom:rights>"
            "<lom:lifeCycle><kavragallery:creationdatetime>2026-03-04T05:06:07</kavragallery:creationdatetime>"
            "<lom:version><lom:string language=\"en\">2026-03-04T05:06:07</lom:string></lom:version>"
            "<lom:status><lom:source>LOMv1.0</lom:source><lom:value>final</lom:value></lom:status></lom:lifeCycle>"
            "</lom:lom>");
}

TEST(Manifest, WritesRefuseMissingPagesAndShortDescriptions) {
  QTemporaryDir folder;
  const CFilePath manifest(folder.filePath(QStringLiteral("imsmanifest.xml")));
  // The pages resource takes its href from the first page, so a manifest without pages is refused.
  EXPECT_FALSE(WriteImsManifest(manifest, {}, {}, {}, {}, {}, {}, {}, {}));
  // Attachments and descriptions are matched by position. One attachment with no description
  // leaves the second list too short, and the write is refused.
  EXPECT_FALSE(
      WriteImsManifest(manifest, {folder.filePath("page0.svg")}, {}, {}, {QStringLiteral("a")}, {}, {}, {}, {}));
  // The arguments are valid this time, but the target folder does not exist, so the failure to
  // create the file has to be returned.
  EXPECT_FALSE(WriteImsManifest(CFilePath(folder.filePath("missing/imsmanifest.xml")), {folder.filePath("page0.svg")},
                                {}, {}, {}, {}, {}, {}, {}));
}

TEST(Manifest, ReadingIgnoresCaseOfResourcesAndAcceptsBothSeparators) {
  std::vector<QString> pages, references, descriptions;
  // Resource names are matched without regard to case, and the images resource adds nothing to the
  // results. A file element without href is skipped among the pages, but among the attachments it
  // gives an empty reference and an empty description, which keeps the two lists the same length.
  ASSERT_TRUE(ReadImsManifestText(R"(<manifest><resources><resource identifier="PAGES">)"
                                  R"(<file href="page2.svg"/><file/><file href="sub\page0.svg"/></resource>)"
                                  R"(<resource identifier="Attachments"><file href="file://attachments/a.txt" )"
                                  R"(kavrapagora:description="A"/><file/></resource>)"
                                  R"(<resource identifier="images"><file href="images/x.png"/></resource>)"
                                  R"(</resources></manifest>)",
                                  &pages, &references, &descriptions));
  // The pages keep the order of the manifest, not that of their numbers, and the backslash in
  // sub\page0.svg has become a forward slash.
  EXPECT_EQ(pages, (std::vector<QString>{QStringLiteral("page2.svg"), QStringLiteral("sub/page0.svg")}));
  EXPECT_EQ(references, (std::vector<QString>{QStringLiteral("file://attachments/a.txt"), QString()}));
  EXPECT_EQ(descriptions, (std::vector<QString>{QStringLiteral("A"), QString()}));
  // The manifest element is never closed, so the text is not well-formed XML and reading must
  // fail.
  EXPECT_FALSE(ReadImsManifestText("<manifest>", &pages, &references, &descriptions));
  EXPECT_FALSE(
      ReadImsManifest(CFilePath(QStringLiteral("/nonexistent/imsmanifest.xml")), &pages, &references, &descriptions));
}

TEST(Manifest, PackageKinds) {
  struct Case {
    const char* format;
    int kind;
  };
  // Several rows fit more than one kind and so fix which wins. Template, text and ink come before
  // image, although their types also start with image/. The sound marker counts only with an audio
  // type: with image/png the item is an image, and audio/wav without the marker has no kind.
  const Case cases[] = {
      {"application/x-kavratech-pagora", PACKAGE_KIND_NONE},
      {"application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-page=template",
       PACKAGE_KIND_TEMPLATE},
      {"application/x-kavratech-galleryitem;x-kavratech-pagora-page=background", PACKAGE_KIND_BACKGROUND},
      {"application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-text=yes",
       PACKAGE_KIND_TEXT},
      {"application/x-kavratech-galleryitem;x-original-type=image/png;x-kavratech-pagora-ink=yes", PACKAGE_KIND_INK},
      {"application/x-kavratech-galleryitem;x-original-type=audio/mp3;x-kavratech-pagora-sound=yes",
       PACKAGE_KIND_SOUND},
      {"application/x-kavratech-galleryitem;x-original-type=image/png;x-kavratech-pagora-sound=yes",
       PACKAGE_KIND_IMAGE},
      {"application/x-kavratech-galleryitem;x-original-type=application/x-shockwave-flash", PACKAGE_KIND_FLASH},
      {"application/x-kavratech-galleryitem;x-original-type=flv-application/octet-stream", PACKAGE_KIND_FLASH_VIDEO},
      // The image marker is a prefix of every drawn object's source type.
      {"application/x-kavratech-galleryitem;x-original-type=image/xml+svg", PACKAGE_KIND_IMAGE},
      {"application/x-kavratech-galleryitem;x-original-type=audio/wav", PACKAGE_KIND_NONE},
      // Markers count only after the gallery-item type.
      {";x-kavratech-pagora-ink=yes application/x-kavratech-galleryitem", PACKAGE_KIND_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPackageKindOfMetadata(std::string("<lom:format>") + c.format + "</lom:format>"), c.kind) << c.format;

  // The same decision once more through a real package. It holds nothing but metadata.xml, so the
  // kind cannot come from a page or a manifest.
  QTemporaryDir folder;
  const QString content = folder.filePath(QStringLiteral("content"));
  ASSERT_TRUE(QDir().mkpath(content));
  ASSERT_EQ(WriteLomMetadataFile(CFilePath(content + "/metadata.xml"), QString::fromLatin1(kTemplatePageMimeType),
                                 MetadataFillerTitle()),
            S_OK);
  const CFilePath package(folder.filePath(QStringLiteral("item.galleryitem")));
  ASSERT_TRUE(ZipFolder(CFolderPath(content), package));
  EXPECT_EQ(GetPackageKind(package), PACKAGE_KIND_TEMPLATE);
  // A package that does not exist gives the same answer as one without a kind, not an error of its
  // own.
  EXPECT_EQ(GetPackageKind(CFilePath(folder.filePath(QStringLiteral("none.galleryitem")))), PACKAGE_KIND_NONE);
}

TEST(Manifest, ObjectMimeTypes) {
  struct Case {
    LONG kind, format;
    const char* sound;
    const char* link;
    const char* mime;
  };
  const Case cases[] = {
      {ANNKIND_PICTURE, 2, "", "", "application/x-kavratech-galleryitem;x-original-type=image/png"},
      {ANNKIND_PICTURE, 4, "", "http://example.org",
       "application/x-kavratech-galleryitem;x-original-type=image/gif;x-kavratech-pagora-animation=yes;"
       "x-kavratech-pagora-link=web"},
      {ANNKIND_PICTURE, 9, "", "", "application/x-kavratech-galleryitem;x-original-type=image/xml+svg"},
      {ANNKIND_PICTURE, 1, "sounds/a.mp3", "",
       "application/x-kavratech-galleryitem;x-original-type=audio/mp3;x-kavratech-pagora-sound=yes"},
      {ANNKIND_TEXT, 0, "", "nextPage();",
       "application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-link=page;"
       "x-kavratech-pagora-text=yes"},
      {ANNKIND_SHAPE, 0, "", "file://attachments/a.txt",
       "application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-link=shortcut"},
      {ANNKIND_FLASH, 0, "", "page://page1.svg",
       "application/x-kavratech-galleryitem;x-original-type=application/x-shockwave-flash;"
       "x-kavratech-pagora-link=page"},
      {ANNKIND_FLASH_VIDEO, 0, "", "",
       "application/x-kavratech-galleryitem;x-original-type=flv-application/octet-stream"},
  };
  for (const Case& c : cases) {
    // Created with one reference, which the Release at the end of the loop gives back; the object
    // is not deleted directly.
    auto* object = new CMimeObject(c.kind, c.format);
    object->m_sound = QString::fromLatin1(c.sound);
    object->m_link = QString::fromLatin1(c.link);
    QString mime;
    GetAnnotationMimeType(object, &mime);
    EXPECT_EQ(mime.toStdString(), c.mime);
    object->Release();
  }
  IAnnotation4Base* pen = nullptr;
  ASSERT_EQ(ParseAnnotationFromSvgText(R"(<polyline points="1,1 5,5"/>)", nullptr, &pen), S_OK);
  QString mime;
  GetAnnotationMimeType(pen, &mime);
  EXPECT_EQ(mime.toStdString(),
            "application/x-kavratech-galleryitem;x-original-type=image/xml+svg;x-kavratech-pagora-ink=yes");
  pen->Release();
}

TEST(Manifest, MediaGoToTheListOfTheirFirstFolder) {
  // The working folder itself lies below folders named like the lists.
  const CFolderPath work(QStringLiteral("/home/images/sounds/PGIViewer1"));
  struct Case {
    const char* path;
    MediaList list;
  };
  // The folder directly below the working folder decides. So flash/flash2/quiz.swf is Flash, while
  // scratch/images/cat.png belongs to no list although "images" occurs in it. Case does not matter
  // and backslashes count as separators. A file in the neighbouring folder "other" is not listed,
  // even though the path above it is the same.
  const Case cases[] = {
      {"/home/images/sounds/PGIViewer1/images/cat.png", MediaList::Images},
      {"/home/images/sounds/PGIViewer1/sounds/bell.mp3", MediaList::Sounds},
      {"/home/images/sounds/PGIViewer1/flash/flash2/quiz.swf", MediaList::Flash},
      {"/home/images/sounds/PGIViewer1/videos/clip.flv", MediaList::Videos},
      {"/home/images/sounds/PGIViewer1/annotationmetadata/metadata.xml", MediaList::AnnotationMetadata},
      {"/home/images/sounds/PGIViewer1/Images/Dog.PNG", MediaList::Images},
      {"/home/images/sounds/PGIViewer1/scratch/images/cat.png", MediaList::None},
      {"/home/images/sounds/PGIViewer1/page0.svg", MediaList::None},
      {"/home/images/sounds/other/images/cat.png", MediaList::None},
      {"/home/images/sounds/PGIViewer1\\videos\\clip.flv", MediaList::Videos},
  };
  // None of these paths has to exist; the decision is made on the text of the path.
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyMediaFile(work, CFilePath(QString::fromLatin1(c.path))), c.list) << c.path;
}

TEST(Manifest, PackageFilesOfAWorkingFolder) {
  CFixedSources sources;
  QTemporaryDir folder;
  const QString root = folder.path();
  CPackageContents contents;
  // The contents have no pages yet, and without at least one the call is refused with
  // E_UNEXPECTED.
  EXPECT_EQ(WritePackageFiles(CFolderPath(root), contents, nullptr), E_UNEXPECTED);
  contents.pages = {root + "/page0.svg"};
  // One file in a media folder and one outside all of them: the first must be listed, the second
  // left out without failing the write.
  contents.referencedFiles = {CFilePath(root + "/images/cat.png"), CFilePath(root + "/scratch/x.png")};
  ASSERT_EQ(WritePackageFiles(CFolderPath(root), contents, nullptr), S_OK);
  const std::string manifest = FileText(root + "/imsmanifest.xml");
  EXPECT_NE(manifest.find(R"(<resource identifier="images"><file href="images/cat.png"/></resource>)"),
            std::string::npos);
  // Looks for the bare word, so the file may not appear under any resource. This works because the
  // manifest holds relative paths and the name of the temporary folder is not in it.
  EXPECT_EQ(manifest.find("scratch"), std::string::npos);
  const std::string metadata = FileText(root + "/metadata.xml");
  // The contents name no type, so the package is marked as a document and not as a gallery item.
  EXPECT_NE(metadata.find("<lom:format>application/x-kavratech-pagora</lom:format>"), std::string::npos);
  // The title is the filler, the byte-order mark itself.
  EXPECT_NE(metadata.find("<lom:title><lom:string language=\"en\">\xEF\xBB\xBF</lom:string></lom:title>"),
            std::string::npos)
      << metadata;
  // With null as the last argument no preview picture is written.
  EXPECT_FALSE(QFile::exists(root + "/preview.png"));
}

// Single entries are read into memory within a budget for what they hold: a gallery item whose
// metadata is larger than any real one has no kind, and its page is not read.
TEST(Manifest, OversizedEntriesAreNotReadIntoMemory) {
  QTemporaryDir folder;
  const QString content = folder.filePath(QStringLiteral("content"));
  ASSERT_TRUE(QDir().mkpath(content));
  // A valid template format stands at the very front, where even a partial read would find it.
  // PackageKinds shows that this type gives PACKAGE_KIND_TEMPLATE at normal size, so only the size
  // can change the answer here.
  const std::string format = std::string("<lom:format>") + kTemplatePageMimeType + "</lom:format>";
  // The padding alone fills the budget, so the entry exceeds it by the length of the format
  // element. Blanks after the element keep the text valid XML, which the last check needs.
  const std::string metadata = format + std::string(static_cast<size_t>(kMaxMetadataEntryBytes), ' ');
  ASSERT_EQ(WriteBufferToFile(CFilePath(content + "/metadata.xml"), metadata.data(), DWORD(metadata.size())), S_OK);
  const CFilePath package(folder.filePath(QStringLiteral("item.galleryitem")));
  ASSERT_TRUE(ZipFolder(CFolderPath(content), package));
  // An entry over the budget is treated as if the package had no kind; it is not cut off and
  // judged by its beginning.
  EXPECT_EQ(GetPackageKind(package), PACKAGE_KIND_NONE);
  TiXmlDocument document;
  // Read directly, the same entry reports E_FAIL, so this caller can tell the refusal from a
  // successful read.
  EXPECT_EQ(LoadXmlDocumentFromPackageEntry(package, QStringLiteral("metadata.xml"), kMaxMetadataEntryBytes, document),
            E_FAIL);
  EXPECT_EQ(LoadXmlDocumentFromPackageEntry(package, QStringLiteral("metadata.xml"), kMaxPageEntryBytes, document),
            S_OK);  // within a larger budget the same entry reads
}
