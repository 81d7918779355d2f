// The metadata record as LOM XML: the exact record written from scratch, what the reader takes
// from records (also from other programs' records), the in-place update that keeps foreign
// elements, and the "metadata.xml" entry of a package.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "core/files/zip_package.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery_store_fixture.h"

namespace {

// Runs one metadata record through the LOM writer, reader and in-place update, first on XML text
// and then on the metadata.xml entry of a zip package. SetUp builds m_metadata with an identifier
// and two titles; Write and Update turn it into text, and Read parses text into a second record
// held by m_read. The mark, the three bytes of a UTF-8 byte order mark, is what the writer puts
// where a field has no value, and the reader has to take it as empty.
constexpr char kMark[] = "\xEF\xBB\xBF";

class GalleryLomTest : public GalleryStoreTest {
 protected:
  void SetUp() override {
    // Creation times are written without a zone, so the expected texts hold only under a fixed
    // one; tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_EQ(CreateGalleryMetadataRecord(&m_metadata), S_OK);
    m_metadata->SetIdentifier(u"item1");
    m_metadata->title->Add(u"en", u"Cat");
    m_metadata->title->Add(u"fr", u"Chat");
  }
  void TearDown() override {
    ReleaseGalleryMetadataRecord(&m_metadata);
    unsetenv("TZ");
    tzset();
    GalleryStoreTest::TearDown();
  }
  std::string Write(bool omitDeclarations) {
    CComPtr<IKAVRAXMLWriter> writer;
    CreateXmlStringWriter(&writer);
    EXPECT_EQ(m_metadata->WriteLomRecord(writer, omitDeclarations), S_OK);
    return writer->GetString();
  }
  // A record read from text into a fresh metadata record (the test owns it).
  CGalleryMetadata* Read(const std::string& text) {
    TiXmlDocument document;
    // EXPECT is used since ASSERT does not compile in a function that returns a value.
    EXPECT_EQ(ParseXmlString(document, text), S_OK);
    CGalleryMetadata* read = nullptr;
    EXPECT_EQ(CreateGalleryMetadataRecord(&read), S_OK);
    EXPECT_EQ(read->ReadLomRecord(GetXmlRootElement(&document)), S_OK);
    // Storing the new record frees the one from the previous call, so a pointer returned earlier
    // must not be used after the next Read.
    m_read.reset(read);
    return read;
  }
  std::string Update(const std::string& text) {
    TiXmlDocument document;
    EXPECT_EQ(ParseXmlString(document, text), S_OK);
    // The update works on the parsed tree itself, so whatever it does not touch comes out again as
    // it was parsed.
    m_metadata->UpdateLomRecord(GetXmlRootElement(&document));
    std::string out;
    XmlElementToString(GetXmlRootElement(&document), out);
    return out;
  }

  struct CRelease {
    // The release function wants the address of a pointer; it gets that of the local copy, since
    // unique_ptr clears its own.
    void operator()(CGalleryMetadata* m) const { ReleaseGalleryMetadataRecord(&m); }
  };
  CGalleryMetadata* m_metadata = nullptr;
  std::unique_ptr<CGalleryMetadata, CRelease> m_read;
};

TEST_F(GalleryLomTest, RecordWrittenFromScratchIsExact) {
  const std::string m = kMark;
  // The description was never set and takes the English title "Cat". The keyword, format, rights
  // description and version have no such substitute and get the mark. The sort key, original id,
  // hidden languages and creation time are left out altogether when unset.
  EXPECT_EQ(Write(false),
            "<lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\" "
            "xmlns:kavragallery=\"http://www.kavratech.example/2006-01/gallery\">"
            "<lom:metaMetadata><lom:identifier><lom:catalog>URI</lom:catalog>"
            "<lom:entry>http://www.adlnet.org/metadata/MDO_01</lom:entry></lom:identifier>"
            "<lom:metadataSchema>LOMv1.0</lom:metadataSchema><lom:metadataSchema>SCORM_CAM_v1.3</lom:metadataSchema>"
            "</lom:metaMetadata>"
            "<lom:general><lom:identifier><lom:category>URI</lom:category><lom:entry>item1</lom:entry></lom:identifier>"
            "<lom:title><lom:string language=\"en\">Cat</lom:string><lom:string language=\"fr\">Chat</lom:string>"
            "</lom:title><lom:description><lom:string language=\"en\">Cat</lom:string></lom:description>"
            "<lom:keyword><lom:string language=\"en\">" +
                m +
                "</lom:string></lom:keyword></lom:general>"
                "<lom:technical><lom:format>" +
                m +
                "</lom:format></lom:technical>"
                "<lom:rights><lom:cost><lom:source>LOMv1.0</lom:source><lom:value>no</lom:value></lom:cost>"
                "<lom:copyrightAndOtherRestrictions><lom:source>LOMv1.0</lom:source><lom:value>yes</lom:value>"
                "</lom:copyrightAndOtherRestrictions><lom:description><lom:string language=\"en\">" +
                m +
                "</lom:string></lom:description></lom:rights>"
                "<lom:lifeCycle><lom:version><lom:string language=\"en\">" +
                m +
                "</lom:string></lom:version>"
                "<lom:status><lom:source>LOMv1.0</lom:source><lom:value>final</lom:value></lom:status></lom:lifeCycle>"
                "</lom:lom>");
}

TEST_F(GalleryLomTest, OptionalFieldsAndRequirementsAreWrittenInPlace) {
  m_metadata->keywords->Add(u"en", u"pet");
  // A French keyword with empty text is not the same as no keyword: it is written as an element of
  // its own, without the mark.
  m_metadata->keywords->Add(u"fr", u"");
  m_metadata->SetSortKey(u"001");
  m_metadata->SetOriginalId(u"orig");
  m_metadata->SetHideInLanguages(u"de");
  m_metadata->SetCreationTime(1164636300);  // 2006-11-27T14:05:00 UTC
  m_metadata->minimumVersions->Add(u"Pagora", u"10.0");
  m_metadata->maximumVersions->Add(u"Pagora", u"11.0");
  // A name with only a maximum still needs a requirement of its own, although it is missing from
  // the minimum list.
  m_metadata->maximumVersions->Add(u"Player", u"9");
  const std::string text = Write(true);
  // Searching backwards from position 0 can only match at the start, so this tests that the text
  // begins so. With the declarations omitted the root carries no xmlns attributes.
  EXPECT_EQ(text.rfind("<lom:lom><lom:metaMetadata>", 0), 0u);
  EXPECT_NE(text.find("<lom:keyword><lom:string language=\"en\">pet</lom:string></lom:keyword>"
                      "<lom:keyword><lom:string language=\"fr\"></lom:string></lom:keyword>"
                      "<kavragallery:sortoverride><lom:string language=\"en\">001</lom:string>"
                      "</kavragallery:sortoverride><kavragallery:originalid>orig</kavragallery:originalid>"
                      "<kavragallery:hideinlanguages>de</kavragallery:hideinlanguages></lom:general>"),
            std::string::npos);
  // Both limits of Pagora share one requirement. The opening tag at the end of the expected text
  // shows that Player's requirement follows as a separate one.
  EXPECT_NE(text.find("<lom:requirement><lom:orComposite><lom:platform>"
                      "<lom:type><lom:source>LOMv1.0</lom:source><lom:value>browser</lom:value></lom:type>"
                      "<lom:name><lom:source>LOMv1.0</lom:source><lom:value>Pagora</lom:value></lom:name>"
                      "<lom:minimumVersion>10.0</lom:minimumVersion><lom:maximumVersion>11.0</lom:maximumVersion>"
                      "</lom:platform></lom:orComposite></lom:requirement><lom:requirement>"),
            std::string::npos);
  // The creation time comes first in the lifecycle, ahead of the version.
  EXPECT_NE(text.find("<lom:lifeCycle><kavragallery:creationdatetime>2006-11-27T14:05:00"
                      "</kavragallery:creationdatetime>"),
            std::string::npos);

  const CGalleryMetadata* read = Read(text);
  EXPECT_EQ(GalleryTextView(read->identifier), u"item1");
  EXPECT_EQ(read->title->GetCount(), 2);
  EXPECT_EQ(read->keywords->GetCount(), 1);  // the empty French keyword counts as none
  EXPECT_EQ(GalleryTextView(read->sortKey), u"001");
  EXPECT_EQ(GalleryTextView(read->originalId), u"orig");
  EXPECT_EQ(GalleryTextView(read->hideInLanguages), u"de");
  EXPECT_EQ(read->creationTime, 1164636300);
  EXPECT_EQ(GalleryTextView(read->minimumVersions->GetValue(u"Pagora")), u"10.0");
  EXPECT_EQ(GalleryTextView(read->maximumVersions->GetValue(u"Player")), u"9");
  // Fields that were never set come back empty, not as the text of the mark.
  EXPECT_TRUE(IsEmptyGalleryText(read->format));
  EXPECT_TRUE(IsEmptyGalleryText(read->version));
}

TEST_F(GalleryLomTest, ReaderKeepsWhatIsMissingAndSkipsWhatIsNotOurs) {
  const std::string text = Write(false);
  const CGalleryMetadata* plain = Read(text);
  EXPECT_EQ(plain->keywords->GetCount(), 0);  // the English empty mark is no keyword
  EXPECT_EQ(GalleryTextView(plain->title->GetTextAt(1)), u"Chat");

  // This frees the record behind plain. The input has three things the reader must pass over: a
  // title without a language, a requirement whose type is "os" instead of "browser", and a general
  // element under the prefix "LOM".
  CGalleryMetadata* read = Read(
      "<lom:lom><lom:general><lom:title><lom:string>no language</lom:string></lom:title></lom:general>"
      "<lom:technical><lom:requirement><lom:orComposite><lom:platform><lom:type><lom:value>os</lom:value></lom:type>"
      "<lom:name><lom:value>Linux</lom:value></lom:name><lom:minimumVersion>6</lom:minimumVersion>"
      "</lom:platform></lom:orComposite></lom:requirement></lom:technical>"
      "<lom:lifeCycle><kavragallery:creationdatetime>2006-11-27T14:05:00</kavragallery:creationdatetime>"
      "</lom:lifeCycle><LOM:general><lom:identifier><lom:entry>x</lom:entry></lom:identifier></LOM:general></lom:lom>");
  EXPECT_EQ(read->title->GetCount(), 0);
  EXPECT_EQ(read->minimumVersions->GetCount(), 0);
  EXPECT_EQ(read->creationTime, 1164636300);
  EXPECT_TRUE(IsEmptyGalleryText(read->identifier));  // names are matched exactly

  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, "<lom:lom><lom:general/></lom:lom>"), S_OK);
  // Reading does not reset the record first: elements missing from the XML leave the earlier
  // values in place. A caller that wants only what the XML holds needs a fresh record.
  read->SetVersion(u"kept");
  EXPECT_EQ(read->ReadLomRecord(GetXmlRootElement(&document)), S_OK);
  EXPECT_EQ(read->creationTime, 1164636300);
  EXPECT_EQ(GalleryTextView(read->version), u"kept");
  EXPECT_EQ(read->ReadLomRecord(nullptr), E_INVALIDARG);
}

TEST_F(GalleryLomTest, UpdateReplacesOurFieldsAndKeepsForeignElements) {
  // Only the English title is left, so the French and German ones in the text below have to
  // disappear.
  m_metadata->title->RemoveAt(1);
  m_metadata->minimumVersions->Add(u"Pagora", u"12");
  const std::string updated = Update(
      "<lom:lom><x:foreign a=\"1\">kept</x:foreign><lom:general><lom:title><lom:string language=\"en\">A</lom:string>"
      "<lom:string language=\"fr\">B</lom:string><lom:string language=\"de\">C</lom:string></lom:title>"
      "<lom:keyword><lom:string language=\"en\">old</lom:string></lom:keyword><x:mine/></lom:general>"
      "<lom:technical><lom:requirement><lom:orComposite/></lom:requirement><lom:requirement/></lom:technical>"
      "<lom:rights><lom:cost/></lom:rights></lom:lom>");
  EXPECT_NE(updated.find("<x:foreign a=\"1\">kept</x:foreign>"), std::string::npos);
  EXPECT_NE(updated.find("<x:mine/>"), std::string::npos);
  // An existing rights element is left alone, not filled with the values a new record would get.
  EXPECT_NE(updated.find("<lom:rights><lom:cost/></lom:rights>"), std::string::npos);
  EXPECT_NE(updated.find("<lom:title><lom:string language=\"en\">Cat</lom:string></lom:title>"), std::string::npos);
  EXPECT_EQ(updated.find("old"), std::string::npos);
  // Equal positions mean there is no second one, but they would also be equal if none were found;
  // the next check rules that out.
  EXPECT_EQ(updated.find("<lom:requirement>"), updated.rfind("<lom:requirement>"));  // one, the new one
  EXPECT_NE(updated.find("<lom:value>Pagora</lom:value></lom:name><lom:minimumVersion>12</lom:minimumVersion>"),
            std::string::npos);
  // An update writes the original id even when it is unset, using the mark, whereas a record
  // written from scratch leaves the element out.
  EXPECT_NE(updated.find(std::string("<kavragallery:originalid>") + kMark + "</kavragallery:originalid>"),
            std::string::npos);

  const CGalleryMetadata* read = Read(updated);
  EXPECT_EQ(read->title->GetCount(), 1);
  // The old keyword was replaced by the mark, which counts as no keyword.
  EXPECT_EQ(read->keywords->GetCount(), 0);
  EXPECT_EQ(read->creationTime, 0);  // the text of time 0 reads back as 0
  EXPECT_EQ(GalleryTextView(read->minimumVersions->GetValue(u"Pagora")), u"12");
}

TEST_F(GalleryLomTest, PackageEntryIsReplacedAndKeepsOtherEntries) {
  QTemporaryDir dir;
  const CFilePath package(dir.path() + "/cat.galleryitem");
  const QByteArray foreign("<lom:lom><x:foreign/><lom:general><lom:title/></lom:general></lom:lom>");
  ASSERT_TRUE(ZipEntriesFromMemory(package, {{"page0.svg", "<svg/>"}, {"metadata.xml", foreign}}));

  // False asks for an update of the existing entry, which is why the foreign element and the root
  // without namespaces survive below.
  EXPECT_EQ(m_metadata->WriteMetadataFile(package, false), S_OK);
  QByteArray bytes;
  ASSERT_TRUE(ReadZipEntry(package, "metadata.xml", bytes));
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><lom:lom><x:foreign/>"));
  EXPECT_TRUE(ReadZipEntry(package, "page0.svg", bytes));

  CGalleryMetadata* read = nullptr;
  ASSERT_EQ(CreateGalleryMetadataRecord(&read), S_OK);
  // The record is handed over at once, so a failing ASSERT further down does not leak it; read
  // stays valid as a plain pointer.
  m_read.reset(read);
  EXPECT_EQ(read->ReadMetadataFromPackage(package), S_OK);
  EXPECT_EQ(GalleryTextView(read->title->GetText(u"fr")), u"Chat");

  // True writes the entry from scratch: the foreign element is gone and the root has its namespace
  // declarations again.
  EXPECT_EQ(m_metadata->WriteMetadataFile(package, true), S_OK);
  ASSERT_TRUE(ReadZipEntry(package, "metadata.xml", bytes));
  EXPECT_EQ(bytes.indexOf("x:foreign"), -1);
  EXPECT_TRUE(bytes.contains("xmlns:lom="));

  // A package without the entry, or no package at all.
  const CFilePath bare(dir.path() + "/bare.galleryitem");
  ASSERT_TRUE(ZipEntriesFromMemory(bare, {{"page0.svg", "<svg/>"}}));
  read->SetIdentifier(u"unchanged");
  // A failed read must leave the record as it was, so the identifier set just above is still
  // there.
  EXPECT_TRUE(FAILED(read->ReadMetadataFromPackage(bare)));
  EXPECT_EQ(GalleryTextView(read->identifier), u"unchanged");
  EXPECT_EQ(m_metadata->WriteMetadataFile(bare, false), S_OK);  // a fresh record instead
  // The writer changes packages but does not create them, even when asked for a fresh record.
  EXPECT_EQ(m_metadata->WriteMetadataFile(CFilePath(dir.path() + "/missing.galleryitem"), true), E_FAIL);
}

}  // namespace
