// Content import: references rewritten in imported pages, the names imported pages get, the
// picture element text and the fit to the page width.
#include "document/content_import.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>

#include "annotations/test_kind.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "document/temp_file_manager.h"
#include "support/environment.h"

namespace {

// Returns the whole element as text after the rewrite, so a change to an attribute that should
// have been left alone also shows up.
std::string Fixed(const std::string& svg, const CRenameMap& map) {
  TiXmlDocument document;
  EXPECT_EQ(ParseXmlString(document, svg), S_OK);
  FixReferences(document.RootElement(), map);
  std::string text;
  XmlElementToString(document.RootElement(), text);
  return text;
}

TEST(ContentImport, FixReferencesRewritesMappedReferencesAtEveryDepth) {
  const CRenameMap map{{u"images/a.png"_qs, u"images/a(1).png"_qs},
                       {u"page0.svg"_qs, u"page2.svg"_qs},
                       {u"sounds/s.wav"_qs, u"sounds/t.wav"_qs},
                       {u"file://attachments/x.doc"_qs, u"file://x(1).doc"_qs}};
  struct Case {
    const char* what;
    std::string in, out;
  };
  const Case cases[] = {
      {"media, nested", R"(<svg><g><image xlink:href="images/a.png"/></g></svg>)",
       R"(<svg><g><image xlink:href="images/a(1).png"/></g></svg>)"},
      {"a page shortcut, the prefix in any case", R"(<svg><text shortcut="PAGE://page0.svg"/></svg>)",
       R"(<svg><text shortcut="page://page2.svg"/></svg>)"},
      {"a sound token and an attachment link",
       R"(<svg soundtoken="sounds/s.wav"><a xlink:href="file://attachments/x.doc"/></svg>)",
       R"(<svg soundtoken="sounds/t.wav"><a xlink:href="file://x(1).doc"/></svg>)"},
      {"unmapped and differently cased values stay",
       R"(<svg><image xlink:href="Images/A.png" shortcut="page0.svg"/></svg>)",
       R"(<svg><image xlink:href="Images/A.png" shortcut="page0.svg"/></svg>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Fixed(c.in, map), c.out);
  }
}

TEST(ContentImport, ImportedPagesNeverShareAFileName) {
  struct Case {
    const char* what;
    std::vector<QString> inUse, package, expected;
  };
  // In the first case page0.svg is taken and becomes page1.svg, which in turn pushes the package's
  // own page1.svg to page2.svg. In the second, page1.svg keeps its name, so page0.svg has to go on
  // to page2.svg. The results come in the order of the package.
  const Case cases[] = {
      {"both renamed past the page in use",
       {u"page0.svg"_qs},
       {u"page0.svg"_qs, u"page1.svg"_qs},
       {u"page1.svg"_qs, u"page2.svg"_qs}},
      {"a free name is kept and blocks later renames",
       {u"page0.svg"_qs},
       {u"page1.svg"_qs, u"page0.svg"_qs},
       {u"page1.svg"_qs, u"page2.svg"_qs}},
      {"names compare in lower case", {u"page0.svg"_qs}, {u"PAGE0.SVG"_qs}, {u"page1.svg"_qs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so names chosen in one case cannot block names in the next.
    QSet<QString> inUse(c.inUse.begin(), c.inUse.end());
    CRenameMap map;
    EXPECT_EQ(ChooseImportedPageNames(c.package, inUse, map), c.expected);
  }

  // The loop includes kMaxImportedPageNumber itself, so no number is left to give out. The page
  // then gets an empty name and no entry in the map, and callers must check for the empty name.
  QSet<QString> full;
  for (int i = 0; i <= kMaxImportedPageNumber; ++i) full.insert(QStringLiteral("page%1.svg").arg(i));
  CRenameMap map;
  EXPECT_EQ(ChooseImportedPageNames({u"page5.svg"_qs}, full, map), std::vector<QString>{QString()});
  EXPECT_TRUE(map.isEmpty());
}

TEST(ContentImport, PictureTextKeepsTheTokenAnAttributeValue) {
  EXPECT_EQ(MakePictureElementText(20, 10, u"images/a.png"_qs),
            R"(<image x="0" y="0" width="20" height="10" xlink:href="images/a.png"/>)");
  // A file title holding quotes and markup cannot add attributes or elements.
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, MakePictureElementText(1, 1, u"images/a\" onload=\"x<b>.png"_qs)), S_OK);
  // The parsed value equals the title as given, so the quotes and brackets were escaped and not
  // removed.
  EXPECT_STREQ(document.RootElement()->Attribute("xlink:href"), "images/a\" onload=\"x<b>.png");
  EXPECT_EQ(document.RootElement()->Attribute("onload"), nullptr);
}

TEST(ContentImport, WideObjectsAreFittedToThePageWidth) {
  auto* wide = new CTestAnnotation;
  // The object is 2000 wide and 1000 high, so fitting it to 800 scales by 0.4 to 800 by 400. The
  // top left corner stays at 10, 20, which gives 810 and 420. The width alone is limited, so the
  // right edge may lie beyond 800.
  wide->SetRect(10, 20, 2010, 1020);
  auto* narrow = new CTestAnnotation;
  // Exactly as wide as the limit, so it must stay unscaled.
  narrow->SetRect(0, 0, 800, 50);
  FitAnnotationsToWidth({wide, narrow}, 800);
  float l, t, r, b;
  wide->GetRect(&l, &t, &r, &b);
  EXPECT_EQ((std::vector<float>{l, t, r, b}), (std::vector<float>{10, 20, 810, 420}));
  narrow->GetRect(&l, &t, &r, &b);
  EXPECT_EQ((std::vector<float>{l, t, r, b}), (std::vector<float>{0, 0, 800, 50}));
  // The test holds the references that new gave and has to release them itself.
  wide->Release();
  narrow->Release();
}

}  // namespace

namespace {

TEST(ContentImport, EachFlashMovieGetsAFolderOfItsOwnAndAFailedCopyNoToken) {
  const std::string base = testing_support::MakeTempFolder("flash");
  const CFolderPath root(QString::fromStdString(base + "/PGIViewer"));
  CTempFileManager files(nullptr, root, QString(), QString());
  const std::string movie = testing_support::WriteFile(base + "/Quiz & Game ü€.swf", "FWS");
  QString first, second;
  ASSERT_EQ(files.AddFile(CFilePath(QString::fromStdString(movie)), QString(), &first, true), S_OK);
  ASSERT_EQ(files.AddFile(CFilePath(QString::fromStdString(movie)), QString(), &second, true), S_OK);
  // The ampersand is dropped and the blanks on both sides of it stay, hence the two blanks. The
  // movie is added twice from the same path, yet the second copy gets folder flash1 and does not
  // reuse the first.
  EXPECT_EQ(first, u"flash/flash/Quiz  Game ü€.swf"_qs);
  EXPECT_EQ(second, u"flash/flash1/Quiz  Game ü€.swf"_qs);
  EXPECT_EQ(testing_support::ReadFile(files.ResolveFileLink(second).FsPath()), "FWS");

  // A "movie" that cannot be copied (a folder of that name) leaves neither a token nor a folder.
  std::filesystem::create_directories(base + "/broken.swf");
  QString token;
  EXPECT_EQ(files.AddFile(CFilePath(QString::fromStdString(base + "/broken.swf")), QString(), &token, true),
            E_UNEXPECTED);
  EXPECT_TRUE(token.isEmpty());
  // flash2 would have been the next folder, so its absence shows that the failed copy cleaned up
  // after itself.
  EXPECT_FALSE(std::filesystem::exists(root.FsPath() + "/flash/flash2"));
}

}  // namespace
