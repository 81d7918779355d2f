// Collection translations: reading from a file and from an archive, writing both ways, and
// collecting from and applying to a manifest.
#include "gallery/store/gallery_i18n.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/files/file_system.h"
#include "core/files/zip_package.h"
#include "gallery/store/gallery_buffer.h"
#include "gallery/store/gallery_sax_parser.h"
#include "gallery/store/gallery_text.h"
#include "gallery_store_fixture.h"

namespace {

// Covers the cases the reader has to tell apart: keywords directly under the root or a manifest,
// which belong to no item and are dropped, an item without keywords, one with two, and a second
// manifest with no items at all.
constexpr char kFile[] =
    "<?xml version=\"1.0\"?><i18n language=\"fr\"><keyword>lost</keyword>"
    "<manifest id=\"m\" languagestringversion=\"7\"><keyword>also lost</keyword>"
    "<item id=\"top\"><title>Haut</title></item><item id=\"dog\"><title>Chien</title><keyword>animal</keyword>"
    "<keyword>chien</keyword></item></manifest><manifest id=\"other\" languagestringversion=\"1\"/></i18n>";

class GalleryI18NTest : public GalleryStoreTest {
 protected:
  CFilePath Path(const QString& name) const { return CFilePath(m_dir.path() + "/" + name); }
  // The identifiers m, top and dog are those of kFile, so its texts find their nodes. The dog has
  // a French keyword but no French title, and the manifest has a version but no string version
  // yet; collecting treats both specially.
  void BuildSample() {
    BuildTree();
    m_manifest->metadata->SetIdentifier(u"m");
    m_manifest->metadata->SetVersion(u"3");
    m_top->metadata->SetIdentifier(u"top");
    m_top->metadata->title->Add(u"en", u"Top");
    m_top->metadata->title->Add(u"fr", u"Dessus");
    CGalleryItem* dog = AddItem(m_sub, u"dog");
    dog->metadata->title->Add(u"en", u"Dog");
    dog->metadata->keywords->Add(u"en", u"pet");
    dog->metadata->keywords->Add(u"fr", u"vieux");
  }
  QTemporaryDir m_dir;
};

// Puts the whole content into one line for comparison: the language, then for each manifest its
// identifier@version and its nodes as identifier:title,keyword. An empty title leaves nothing
// after the colon, as in "dog:,vieux".
std::string Describe(const CGalleryI18N& file) {
  std::string text = WideToUtf8String(file.GetLanguage());
  for (const auto& m : file.GetManifests()) {
    text += " [" + WideToUtf8String(m.identifier) + "@" + WideToUtf8String(m.version);
    for (const auto& n : m.nodes) {
      text += " " + WideToUtf8String(n.identifier) + ":" + WideToUtf8String(n.title);
      for (const auto& k : n.keywords) text += "," + WideToUtf8String(k);
    }
    text += "]";
  }
  return text;
}

TEST_F(GalleryI18NTest, FileAndArchiveReadTheSameEntries) {
  const CFilePath plain = Path("i18n.xml");
  // The size leaves out the literal's terminating zero, which is no part of the XML.
  ASSERT_EQ(WriteBufferToFile(plain, kFile, sizeof kFile - 1, false), S_OK);
  const CFilePath archive = Path("t.zip");
  ASSERT_TRUE(ZipEntriesFromMemory(archive, {{"i18n.xml", QByteArray(kFile)}}));
  CGalleryI18N fromFile, fromArchive, wrong;
  EXPECT_EQ(fromFile.Load(plain), S_OK);
  EXPECT_EQ(fromArchive.Load(archive), S_OK);
  // Both "lost" keywords are gone, and the manifest without items is still listed.
  EXPECT_EQ(Describe(fromFile), "fr [m@7 top:Haut dog:Chien,animal,chien] [other@1]");
  EXPECT_EQ(Describe(fromArchive), Describe(fromFile));
  EXPECT_EQ(wrong.Load(Path("i18n.txt")), E_FAIL);
  EXPECT_EQ(wrong.Load(Path("missing.zip")), E_FAIL);
}

TEST_F(GalleryI18NTest, SavingIntoArchivesKeepsOtherEntriesOrMakesOne) {
  CGalleryI18N file;
  const CFilePath plain = Path("i18n.xml");
  ASSERT_EQ(WriteBufferToFile(plain, kFile, sizeof kFile - 1, false), S_OK);
  ASSERT_EQ(file.Load(plain), S_OK);
  std::string text;
  ASSERT_EQ(file.WriteText(&text), S_OK);
  EXPECT_NE(text.find("<i18n xmlns=\"http://www.kavratech.example/2006-01/gallery\" language=\"fr\">"
                      "<manifest id=\"m\" languagestringversion=\"7\"><item id=\"top\"><title>Haut</title></item>"),
            std::string::npos);

  const CFilePath existing = Path("data.zip");
  ASSERT_TRUE(ZipEntriesFromMemory(existing, {{"other.txt", "x"}}));
  // Saving into an existing archive adds the translations and must leave other.txt in place, which
  // the read below checks.
  EXPECT_EQ(file.Save(existing), S_OK);
  QByteArray bytes;
  EXPECT_TRUE(ReadZipEntry(existing, "other.txt", bytes));
  CGalleryI18N back;
  EXPECT_EQ(back.Load(existing), S_OK);
  EXPECT_EQ(Describe(back), Describe(file));

  const CFilePath fresh = Path("new.zip");
  EXPECT_EQ(file.Save(fresh), S_OK);
  EXPECT_TRUE(ReadZipEntry(fresh, "i18n.xml", bytes));
  // The entry in a new archive holds byte for byte what WriteText returned.
  EXPECT_EQ(QByteArray(bytes), QByteArray::fromStdString(text));
  EXPECT_EQ(file.Save(Path("t.gallery")), E_FAIL);
}

TEST_F(GalleryI18NTest, CollectTakesExactMatchesAndApplyReplacesOneLanguage) {
  BuildSample();
  CGalleryI18N german;
  german.SetLanguage(u"de");
  EXPECT_EQ(german.Collect(m_manifest), S_OK);
  // No text is in German, so no node is listed; English is not used in its place. With no German
  // string version, the version is the manifest's own, 3.
  EXPECT_EQ(Describe(german), "de [m@3]");

  CGalleryI18N french;
  french.SetLanguage(u"fr");
  // A string version for the language goes before the manifest's version: the result says 5, not
  // 3.
  m_manifest->stringVersions->Add(u"fr", u"5");
  EXPECT_EQ(french.Collect(m_manifest), S_OK);
  // A node is listed if it has a title or a keyword in the language, so the dog appears with an
  // empty title.
  EXPECT_EQ(Describe(french), "fr [m@5 top:Dessus dog:,vieux]");

  CGalleryI18N file;
  const CFilePath plain = Path("i18n.xml");
  ASSERT_EQ(WriteBufferToFile(plain, kFile, sizeof kFile - 1, false), S_OK);
  ASSERT_EQ(file.Load(plain), S_OK);
  EXPECT_EQ(file.Apply(m_manifest), S_OK);
  const CGalleryItem* dog = m_sub->items->GetAt(0);
  EXPECT_EQ(GalleryTextView(m_top->metadata->title->GetText(u"fr")), u"Haut");
  EXPECT_EQ(GalleryTextView(m_top->metadata->title->GetText(u"en")), u"Top");
  EXPECT_EQ(GalleryTextView(dog->metadata->title->GetText(u"fr")), u"Chien");
  // Apply removed "vieux" and added "animal" and "chien"; the English "pet" is untouched, which
  // makes 1 + 2 = 3.
  EXPECT_EQ(dog->metadata->keywords->GetCount(), 3);  // "pet", then the two French ones
  // The file's languagestringversion replaces the 5 set above.
  EXPECT_EQ(GalleryTextView(m_manifest->stringVersions->GetText(u"fr")), u"7");
  m_manifest->metadata->SetIdentifier(u"unknown");
  // No manifest in the file has this identifier, so nothing is applied; S_FALSE is a success code,
  // and callers have to compare to notice.
  EXPECT_EQ(file.Apply(m_manifest), S_FALSE);
}

}  // namespace
