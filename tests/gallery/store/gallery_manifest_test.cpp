// Manifests: the exact XML the writer makes (renumbered ids, the empty mark, the read-only
// attribute), reading it back, the reader's structure failures, opening by kind and the
// read-only mask, the manifest list, and other programs reading what we write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <regex>

#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_file_time.h"
#include "gallery/store/gallery_manifest_list.h"
#include "gallery/store/gallery_name_value_list.h"
#include "gallery/store/gallery_progress_observer.h"
#include "gallery/store/gallery_text.h"
#include "gallery_store_fixture.h"
#include "tests/support/outside_readers.h"

namespace {

// The UTF-8 bytes of U+FEFF, which the writer puts between the title tags of a node that has no
// title text. In the expected XML below it appears twice: for the organization, which gets no
// title at all, and for the subfolder, whose English title is an empty string.
constexpr char kMark[] = "\xEF\xBB\xBF";

// The tree to be written (m_manifest, m_organization, m_top, m_sub) comes from the base fixture;
// this class adds a second manifest, m_read, for what is read back. The tests compare the two or
// inspect m_read alone.
class GalleryManifestTest : public GalleryStoreTest {
 protected:
  // Runs before each test, so the fixed cache folder that the last test sets does not carry over
  // into another one.
  void SetUp() override { SetGalleryCacheFolder((m_dir.path() + "/cache").toStdU16String()); }
  // m_read goes before the base takes down its own tree. Tests that never create it arrive here
  // with a null pointer.
  void TearDown() override {
    ReleaseGalleryManifest(&m_read);
    GalleryStoreTest::TearDown();
  }
  CFilePath FilePath(const QString& name) const { return CFilePath(m_dir.path() + "/" + name); }

  // The tree of the tests: an organization with a titled top folder, a subfolder with an item,
  // and an item in the top folder.
  void BuildSample() {
    // The path given here is where Save later writes, as Save takes no path of its own. The
    // round-trip test relies on this when it opens the Animals folder.
    BuildTree((m_dir.path() + "/Animals/imsmanifest.xml").toStdU16String().c_str());
    m_manifest->metadata->SetIdentifier(u"manifest-1");
    m_manifest->metadata->title->Add(u"en", u"Animals");
    m_manifest->stringVersions->Add(u"fr", u"3");
    m_organization->metadata->SetIdentifier(u"org-1");
    // The ampersand makes the writer escape: the expected XML holds "Top &amp; more", and reading
    // must turn it back.
    m_top->metadata->title->Add(u"en", u"Top & more");
    // An empty title that is present, unlike the organization's missing one. Both are written as
    // the mark, and both must compare as having no text after reading.
    m_sub->metadata->title->Add(u"en", u"");
    CGalleryItem* dog = AddItem(m_sub, u"dog", u"sub/dog.galleryitem");
    dog->metadata->title->Add(u"en", u"Dog");
    // A second language shows the difference between the two titles written for an item: the plain
    // title element carries "Dog" alone, while the LOM record carries Dog and Chien.
    dog->metadata->title->Add(u"fr", u"Chien");
    dog->metadata->keywords->Add(u"en", u"pet");
    dog->metadata->SetFormat(u"image/png");
    dog->metadata->SetSortKey(u"2");
    dog->metadata->SetVersion(u"1.5");
    dog->metadata->SetCreationTime(1164636300);
    dog->metadata->SetShowInLanguages(u"en");
    dog->metadata->minimumVersions->Add(u"Pagora", u"10");
    CGalleryItem* cow = AddItem(m_top, u"cow", u"cow.galleryitem");
    cow->metadata->title->Add(u"en", u"Cow");
  }
  // Serializes in memory, without Save and without a file, so the text can be compared byte by
  // byte. The check inside is an EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::string WriteToString() {
    CComPtr<IKAVRAXMLWriter> writer;
    CreateXmlStringWriter(&writer);
    EXPECT_EQ(WriteGalleryManifestXml(*m_manifest, writer), S_OK);
    return writer->GetString();
  }
  // Reads a manifest given as text. The same file is rewritten for each call, and m_read is
  // replaced by a new manifest so nothing from an earlier text can show through. The result of
  // Open is handed back unchecked, since many callers expect a failure; after success the tree
  // stays in m_read for inspection.
  HRESULT OpenText(const std::string& text) {
    const CFilePath file = FilePath("read/imsmanifest.xml");
    CreateFolderTree(file.GetFolder());
    EXPECT_EQ(WriteBufferToFile(file, text.data(), static_cast<DWORD>(text.size()), false), S_OK);
    ReleaseGalleryManifest(&m_read);
    EXPECT_EQ(CreateGalleryManifest(&m_read), S_OK);
    return m_read->Open(file, nullptr, false);
  }

  QTemporaryDir m_dir;
  CGalleryManifest* m_read = nullptr;
};

// The pairs with a text.
std::vector<std::u16string> Pairs(const CGalleryMultilingualString* text) {
  // Texts that are empty are left out, so a title list with an empty English entry and a list
  // without entries both give an empty result. A dog title gives "en=Dog", "fr=Chien", in list
  // order, and the order counts in the comparison.
  std::vector<std::u16string> pairs;
  for (int i = 0; i < text->GetCount(); ++i)
    if (!IsEmptyGalleryText(text->GetTextAt(i)))
      pairs.push_back(std::u16string(GalleryTextView(text->GetLanguageAt(i))) + u"=" +
                      std::u16string(GalleryTextView(text->GetTextAt(i))));
  return pairs;
}

// Walks two trees side by side.
void ExpectSameMetadata(const CGalleryMetadata* a, const CGalleryMetadata* b, const std::string& where) {
  // The trace adds the kind of node to a failure message, as the same checks run for manifests,
  // organizations, folders and items. The format is not compared here but in the item loop of
  // ExpectSameFolders.
  SCOPED_TRACE(where);
  EXPECT_EQ(GalleryTextView(a->identifier), GalleryTextView(b->identifier));
  EXPECT_EQ(GalleryTextView(a->version), GalleryTextView(b->version));
  EXPECT_EQ(GalleryTextView(a->sortKey), GalleryTextView(b->sortKey));
  EXPECT_EQ(GalleryTextView(a->showInLanguages), GalleryTextView(b->showInLanguages));
  EXPECT_EQ(a->creationTime, b->creationTime);
  // A node without title reads back with an empty English one (the empty mark written for it).
  EXPECT_EQ(Pairs(a->title), Pairs(b->title));
  EXPECT_EQ(Pairs(a->keywords), Pairs(b->keywords));
  EXPECT_EQ(GalleryTextView(a->minimumVersions->block), GalleryTextView(b->minimumVersions->block));
}

// The parent is the folder of tree b that holds list b, or null for the folders directly under an
// organization.
void ExpectSameFolders(const CGalleryFolderList* a, const CGalleryFolderList* b, const CGalleryFolder* parent) {
  // Has to be an ASSERT: the loop uses indexes of a on b, so differing counts would read past the
  // end of b. It leaves this call alone; the callers go on with their next node.
  ASSERT_EQ(a->GetCount(), b->GetCount());
  for (uint32_t f = 0; f < a->GetCount(); ++f) {
    const CGalleryFolder* x = a->GetAt(f);
    const CGalleryFolder* y = b->GetAt(f);
    // Checks the upward link within the tree that was read: it must point at b's own node, not at
    // its counterpart in a.
    EXPECT_EQ(y->parent, parent);
    ExpectSameMetadata(x->metadata, y->metadata, "folder");
    ASSERT_EQ(x->items->GetCount(), y->items->GetCount());
    for (uint32_t i = 0; i < x->items->GetCount(); ++i) {
      const CGalleryItem* p = x->items->GetAt(i);
      const CGalleryItem* q = y->items->GetAt(i);
      EXPECT_EQ(q->folder, y);
      EXPECT_EQ(GalleryTextView(p->href), GalleryTextView(q->href));
      EXPECT_EQ(GalleryTextView(p->metadata->format), GalleryTextView(q->metadata->format));
      ExpectSameMetadata(p->metadata, q->metadata, "item");
    }
    // Passes y, the folder from b, as the parent that the next level must point back to.
    ExpectSameFolders(x->subfolders, y->subfolders, y);
  }
}

void ExpectSameTree(const CGalleryManifest* a, const CGalleryManifest* b) {
  ExpectSameMetadata(a->metadata, b->metadata, "manifest");
  EXPECT_EQ(GalleryTextView(a->stringVersions->buffer), GalleryTextView(b->stringVersions->buffer));
  ASSERT_EQ(a->organizations->GetCount(), b->organizations->GetCount());
  for (uint32_t o = 0; o < a->organizations->GetCount(); ++o) {
    const CGalleryOrganization* x = a->organizations->GetAt(o);
    const CGalleryOrganization* y = b->organizations->GetAt(o);
    EXPECT_EQ(y->manifest, b);
    // The flag is compared separately because it is stored as an attribute of the organization
    // element and not in its metadata.
    EXPECT_EQ(x->IsReadOnly(), y->IsReadOnly());
    ExpectSameMetadata(x->metadata, y->metadata, "organization");
    ExpectSameFolders(x->folders, y->folders, nullptr);
  }
}

TEST_F(GalleryManifestTest, WrittenManifestIsExactWithRenumberedIds) {
  setenv("TZ", "UTC", 1);
  // The C library takes up a changed TZ when tzset runs, hence the call after setting the variable
  // and again after removing it at the end.
  tzset();
  BuildSample();
  // Needed for the kavragallery:readonly attribute in the expected text; BuildSample leaves the
  // organization writable.
  m_organization->SetReadOnly(true);
  const std::string text = WriteToString();
  // Replaces each LOM record by a short placeholder so the comparison covers the structure around
  // it. The match is non-greedy: a greedy one would run from the first record's start to the last
  // record's end and swallow the tree between. Since the dot does not match line breaks, this also
  // relies on records written without them.
  const std::string skeleton = std::regex_replace(text, std::regex("<lom:lom>.*?</lom:lom>"), "<lom/>");
  // The same block is expected six times: for the manifest, the organization, the two folders and
  // the two items. Where a node has children, its metadata follows them.
  const std::string meta =
      "<metadata><schema>ADL SCORM</schema><schemaversion>CAM 1.3</schemaversion><lom/></metadata>";
  // Ids are given in document order, and an item takes two in a row, its own and its resource's:
  // id1 manifest, id2 organization, id3 top folder, id4 subfolder, id5 and id6 dog, id7 and id8
  // cow. The identifiers set in BuildSample, such as "org-1", do not appear in these attributes;
  // identifierref joins an item to its resource, and the default attribute names the organization.
  EXPECT_EQ(
      skeleton,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<manifest identifier=\"id1\" version=\"2006-01\" "
      "kavragallery:filesource=\"KAVRA Pagora Windows Version BUILD_NUMBER\" "
      "xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_v1p3\" "
      "xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\" "
      "xmlns:kavragallery=\"http://www.kavratech.example/2006-01/gallery\">"
      "<kavragallery:stringversions><lom:string language=\"fr\">3</lom:string></kavragallery:stringversions>" +
          meta +
          "<organizations default=\"id2\"><organization identifier=\"id2\" kavragallery:readonly=\"true\">"
          "<title>" +
          kMark +
          "</title>"
          "<item identifier=\"id3\"><title>Top &amp; more</title>"
          "<item identifier=\"id4\"><title>" +
          kMark +
          "</title>"
          "<item identifier=\"id5\" identifierref=\"id6\"><title>Dog</title>" +
          meta + "</item>" + meta +
          "</item>"
          "<item identifier=\"id7\" identifierref=\"id8\"><title>Cow</title>" +
          meta + "</item>" + meta + "</item>" + meta +
          "</organization></organizations><resources>"
          "<resource identifier=\"id6\" type=\"webcontent\" adlcp:scormType=\"asset\" href=\"sub/dog.galleryitem\">"
          "<file href=\"sub/dog.galleryitem\"/></resource>"
          "<resource identifier=\"id8\" type=\"webcontent\" adlcp:scormType=\"asset\" href=\"cow.galleryitem\">"
          "<file href=\"cow.galleryitem\"/></resource></resources></manifest>");
  // The LOM records are written without their namespace declarations.
  EXPECT_NE(text.find("<lom:lom><lom:metaMetadata>"), std::string::npos);
  // The lom prefix is already declared on the root element, so a record needs no declaration of
  // its own to be well formed.
  EXPECT_EQ(text.find("<lom:lom xmlns"), std::string::npos);
  unsetenv("TZ");
  tzset();
}

TEST_F(GalleryManifestTest, SavedManifestReadsBackAsTheSameTree) {
  BuildSample();
  ASSERT_EQ(m_manifest->Save(), S_OK);
  // Building the tree changed it; a successful save must leave it counted as unmodified.
  EXPECT_FALSE(m_manifest->IsModified());
  ASSERT_EQ(CreateGalleryManifest(&m_read), S_OK);
  ASSERT_EQ(m_read->Open(GalleryTextToPath(m_manifest->path), nullptr, false), S_OK);
  ExpectSameTree(m_manifest, m_read);
  EXPECT_EQ(GalleryTextView(m_read->path), GalleryTextView(m_manifest->path));
  EXPECT_TRUE(m_read->IsValid(true));
  // The mask of a writable gallery. The read-only test below expects 0x1040, which is this value
  // without the bits 0x4000 and 0x0008.
  EXPECT_EQ(m_read->GetAllowedOperations(), 0x5048);
  // The empty title of the subfolder was written as the mark and reads back empty.
  const CGalleryFolder* sub = m_read->organizations->GetAt(0)->folders->GetAt(0)->subfolders->GetAt(0);
  EXPECT_TRUE(IsEmptyGalleryText(sub->metadata->title->GetTextAt(0)));
  // The argument is a node of the tree that was written, the result the matching node of the tree
  // that was read. So the lookup goes by the node's place or identity and not by its address, for
  // an item two folders deep as well as for a folder.
  EXPECT_EQ(m_read->FindPathToNode(m_sub->items->GetAt(0)), sub->items->GetAt(0));
  EXPECT_EQ(m_read->FindPathToNode(m_top), m_read->organizations->GetAt(0)->folders->GetAt(0));

  // Opening the folder opens its manifest; a folder without one is S_FALSE.
  ReleaseGalleryManifest(&m_read);
  // A new manifest for the path cases. The release above ended the life of the nodes reached
  // through m_read, including sub.
  ASSERT_EQ(CreateGalleryManifest(&m_read), S_OK);
  EXPECT_EQ(m_read->Open(CFilePath(m_dir.path() + "/Animals"), nullptr, false), S_OK);
  EXPECT_EQ(m_read->organizations->GetCount(), 1u);
  // The folder really exists, so this case differs from the next one, where the path itself is
  // missing. Both answer S_FALSE, which the SUCCEEDED macro counts as success, so callers must
  // compare with S_OK to know that a manifest was read.
  CreateFolderTree(CFolderPath(m_dir.path() + "/Empty"));
  EXPECT_EQ(m_read->Open(CFilePath(m_dir.path() + "/Empty"), nullptr, false), S_FALSE);
  EXPECT_EQ(m_read->Open(FilePath("missing/imsmanifest.xml"), nullptr, false), S_FALSE);
  // An empty path is an error in the argument, unlike a path where nothing is found.
  EXPECT_EQ(m_read->Open(CFilePath(), nullptr, false), E_INVALIDARG);
}

TEST_F(GalleryManifestTest, ReadOnlyFileMakesEveryOrganizationReadOnly) {
  BuildSample();
  ASSERT_EQ(m_manifest->Save(), S_OK);
  const CFilePath file = GalleryTextToPath(m_manifest->path);
  // Takes the write permission from owner, group and others. The organization was saved as
  // writable, so the read-only state found below can come from the file mode alone.
  ASSERT_EQ(chmod(file.FsPath().c_str(), 0444), 0);
  ASSERT_EQ(CreateGalleryManifest(&m_read), S_OK);
  EXPECT_EQ(m_read->Open(file, nullptr, false), S_OK);
  EXPECT_TRUE(m_read->organizations->GetAt(0)->IsReadOnly());
  EXPECT_EQ(m_read->GetAllowedOperations(), 0x1040);
  // Gives the owner write permission back before the temporary folder is removed.
  chmod(file.FsPath().c_str(), 0644);
}

TEST_F(GalleryManifestTest, ReaderRefusesBrokenStructures) {
  // The shared opening of most cases; a case that uses it must close both elements itself.
  const std::string head = "<manifest><organizations>";
  // An item element with an identifierref is a gallery item, one without it is a folder, which is
  // why a single attribute changes the meaning of a case. In the first case the item asks for
  // resource "r" while the file offers "x". The last case repeats the one with the empty item
  // identifier but adds a LOM entry "dog", and that is enough for the read to succeed.
  const struct {
    const char* what;
    std::string text;
    HRESULT expected;
  } cases[] = {
      {"a resource never given",
       head + "<organization identifier=\"o\"><item identifier=\"f\">"
              "<item identifier=\"i\" identifierref=\"r\"/></item></organization>"
              "</organizations><resources><resource identifier=\"x\" href=\"a\"/></resources>"
              "</manifest>",
       E_FAIL},
      {"an item without any identifier",
       head + "<organization identifier=\"o\"><item identifier=\"f\">"
              "<item identifier=\"\" identifierref=\"r\"/></item></organization>"
              "</organizations><resources><resource identifier=\"r\" href=\"a\"/>"
              "</resources></manifest>",
       E_FAIL},
      {"a folder without identifier",
       head + "<organization identifier=\"o\"><item/></organization></organizations></manifest>", E_FAIL},
      {"an organization inside one",
       head + "<organization identifier=\"o\"><organization/></organization></organizations>"
              "</manifest>",
       E_FAIL},
      {"an item outside a folder",
       head + "<organization identifier=\"o\"><item identifierref=\"r\"/></organization>"
              "</organizations></manifest>",
       E_FAIL},
      {"resources inside an organization",
       head + "<organization identifier=\"o\"><resources/></organization>"
              "</organizations></manifest>",
       E_FAIL},
      {"a title outside metadata", "<manifest><lom:title/></manifest>", E_FAIL},
      {"metadata left open by a title", "<manifest><metadata><lom:title></metadata></lom:title></manifest>", E_FAIL},
      {"a nested lom:title", "<manifest><metadata><lom:title><lom:keyword/></lom:title></metadata></manifest>", E_FAIL},
      {"an organization without identifier", head + "<organization/></organizations></manifest>", E_FAIL},
      {"a LOM identifier saves the item",
       head + "<organization identifier=\"o\"><item identifier=\"f\"><item identifier=\"\" identifierref=\"r\">"
              "<metadata><lom:lom><lom:general><lom:identifier><lom:entry>dog</lom:entry></lom:identifier>"
              "</lom:general></lom:lom></metadata></item></item></organization></organizations><resources>"
              "<resource identifier=\"r\" href=\"a\"/></resources></manifest>",
       S_OK},
  };
  // A failing case is reported with its description, and the remaining ones still run.
  for (const auto& c : cases) EXPECT_EQ(OpenText(c.text), c.expected) << c.what;
}

TEST_F(GalleryManifestTest, ReaderFallsBackToTheImsTitleAndComparesReadOnlyExactly) {
  // The first organization spells the attribute value "TRUE", the second "true". The item has an
  // empty lom:title beside an IMS title that begins with a line break and a space, and its LOM
  // record has a format but no identifier.
  ASSERT_EQ(OpenText("<manifest><organizations><organization identifier=\"o\" kavragallery:readonly=\"TRUE\">"
                     "<item identifier=\"f\"><title>  Folder</title><item identifier=\"i\" identifierref=\"r\">"
                     "<title>\n Dog</title><metadata><lom:lom><lom:general><lom:title/></lom:general>"
                     "<lom:technical><lom:format>image/png</lom:format></lom:technical></lom:lom></metadata></item>"
                     "<metadata/></item><metadata/></organization>"
                     "<organization identifier=\"p\" kavragallery:readonly=\"true\"><metadata/></organization>"
                     "</organizations><resources><resource identifier=\"r\" href=\"d.galleryitem\"/></resources>"
                     "</manifest>"),
            S_OK);
  const CGalleryOrganization* first = m_read->organizations->GetAt(0);
  // The value is compared with case, so "TRUE" leaves the organization writable.
  EXPECT_FALSE(first->IsReadOnly());
  EXPECT_TRUE(m_read->organizations->GetAt(1)->IsReadOnly());
  const CGalleryItem* item = first->folders->GetAt(0)->items->GetAt(0);
  // With no text in lom:title, the IMS title is taken as the English one and its leading white
  // space is dropped: "\n Dog" becomes "Dog".
  EXPECT_EQ(GalleryTextView(item->metadata->title->GetText(u"en")), u"Dog");
  // Without a LOM identifier the item keeps the one from its identifier attribute.
  EXPECT_EQ(GalleryTextView(item->metadata->identifier), u"i");
  EXPECT_EQ(GalleryTextView(item->metadata->format), u"image/png");
  // The href is found through the resource: the item refers to "r", and the resource "r", which
  // comes later in the file, names the path.
  EXPECT_EQ(GalleryTextView(item->href), u"d.galleryitem");
  EXPECT_EQ(first->folders->GetAt(0)->metadata->title->GetCount(), 0);  // folders keep no IMS title
}

TEST_F(GalleryManifestTest, ProgressObserverCanCancelTheRead) {
  // Counts its calls and checks that the fraction stays between 0 and 1, both ends included.
  struct CCancel : IGalleryProgressObserver {
    int calls = 0;
    HRESULT OnProgress(double fraction) override {
      EXPECT_GE(fraction, 0.0);
      EXPECT_LE(fraction, 1.0);
      // Calls 1 and 2 answer S_OK, call 3 answers E_ABORT.
      return ++calls == 3 ? E_ABORT : S_OK;
    }
  } cancel;
  BuildSample();
  ASSERT_EQ(m_manifest->Save(), S_OK);
  ASSERT_EQ(CreateGalleryManifest(&m_read), S_OK);
  // The observer's own code must come out of Open unchanged.
  EXPECT_EQ(m_read->Open(GalleryTextToPath(m_manifest->path), &cancel, false), E_ABORT);
  // Still three: no progress is reported once the observer has refused. The sample must be large
  // enough to cause three reports.
  EXPECT_EQ(cancel.calls, 3);
}

TEST_F(GalleryManifestTest, OtherProgramsReadTheSameTree) {
  BuildSample();
  ASSERT_EQ(m_manifest->Save(), S_OK);
  const QString file = GalleryTextToQString(m_manifest->path);
  // Canonical form may reorder attributes and namespace declarations and writes empty elements as
  // tag pairs, but the content stays the same. A file that xmllint cannot parse would leave
  // nothing to compare.
  const QString canonical = testing_support::RunOutsideReader(QStringLiteral("xmllint"), {"--c14n", file});
  ASSERT_FALSE(canonical.isEmpty());
  QFile out(m_dir.path() + "/c14n.xml");
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(canonical.toUtf8());
  // Closing flushes the text to disk before the other process opens the file.
  out.close();
  // The script flattens both documents into lists of tag, sorted attributes and trimmed text, so
  // differences of pure notation do not count. It then prints the resource paths and the LOM
  // titles of the elements that have an identifierref, which leaves the folders out.
  const QString script = QStringLiteral(
      "import sys, xml.etree.ElementTree as ET\n"
      "def dump(e):\n"
      "    return [(e.tag, sorted(e.attrib.items()), (e.text or '').strip())] + [d for c in e for d in dump(c)]\n"
      "a = ET.parse(sys.argv[1]).getroot()\n"
      "b = ET.parse(sys.argv[2]).getroot()\n"
      "print('same' if dump(a) == dump(b) else 'different')\n"
      "ns = {'i': 'http://www.imsglobal.org/xsd/imscp_v1p1', 'lom': 'http://ltsc.ieee.org/xsd/LOM'}\n"
      "print(' '.join(r.get('href') for r in a.iterfind('.//i:resource', ns)))\n"
      "print(' '.join(s.text for s in a.iterfind('.//i:item[@identifierref]/i:metadata/lom:lom/lom:general/"
      "lom:title/lom:string', ns)))\n");
  const QString seen =
      testing_support::RunOutsideReader(QStringLiteral("/usr/bin/python3"), {"-c", script, file, out.fileName()});
  // One line per print: the comparison, the two resource paths in document order, then the titles,
  // where the dog gives two words because its title has two languages.
  EXPECT_EQ(seen.toStdString(), "same\nsub/dog.galleryitem cow.galleryitem\nDog Chien Cow");
}

TEST_F(GalleryManifestTest, ManifestListFindsByPathAndIdentifierAndInserts) {
  CGalleryManifestList* list = nullptr;
  ASSERT_EQ(CreateGalleryManifestList(&list), S_OK);
  CGalleryManifest* a = nullptr;
  CGalleryManifest* b = nullptr;
  ASSERT_EQ(CreateGalleryManifest(&a), S_OK);
  ASSERT_EQ(CreateGalleryManifest(&b), S_OK);
  a->SetPath(u"/g/Art/imsmanifest.xml");
  a->metadata->SetIdentifier(u"art");
  b->SetPath(u"/g/Music/imsmanifest.xml");
  EXPECT_EQ(list->Add(a), S_OK);
  // Inserting at 0 moves a to index 1; the lookups below depend on this order.
  EXPECT_EQ(list->InsertAt(0, b), S_OK);
  // The list holds two entries, so index 5 lies beyond its end and is refused.
  EXPECT_EQ(list->InsertAt(5, b), E_FAIL);
  EXPECT_EQ(list->GetAt(0), b);
  // The path differs from a's in letter case and has a "." step, yet it matches: the comparison
  // ignores both.
  EXPECT_EQ(list->FindByPath(CFilePath("/g/art/./IMSMANIFEST.xml")), 1);
  EXPECT_EQ(list->FindByPath(CFilePath("/g/other/imsmanifest.xml")), -1);
  EXPECT_EQ(list->GetByIdentifier(u"art"), a);
  // A null identifier is looked up as an empty one.
  EXPECT_EQ(list->FindByIdentifier(nullptr), 0);  // b has the empty identifier
  EXPECT_TRUE(list->ContainsManifest(a));
  EXPECT_TRUE(list->IsValid(false));
  // The list goes first, while the manifests it refers to still exist; the test then releases the
  // two it created.
  ReleaseGalleryManifestList(&list);
  ReleaseGalleryManifest(&a);
  ReleaseGalleryManifest(&b);
}

TEST_F(GalleryManifestTest, CachePathIsTheFolderNameAndTheHashOfTheLowerCasedPath) {
  // Pins the hash itself. A different result would give existing cache files other names, and they
  // would no longer be found.
  EXPECT_EQ(HashGalleryPath(u"c:\\gallery\\art\\imsmanifest.xml"), 0x98ea248cu);
  SetGalleryCacheFolder(u"/cache");
  // The path is given in mixed case, but the expected name has "art" and the hash of the
  // all-lower-case path, so spellings that differ in case share one cache file. The hash is
  // written as eight hexadecimal digits, filled with zeros on the left.
  const CFilePath path = GetGalleryCachePath(CFilePath("/Gallery/Art/imsmanifest.xml"));
  EXPECT_EQ(
      path.ToString(),
      QStringLiteral("/cache/art_%1.cache").arg(HashGalleryPath(u"/gallery/art/imsmanifest.xml"), 8, 16, QChar('0')));
}

}  // namespace
