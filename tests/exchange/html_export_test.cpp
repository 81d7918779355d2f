// The HTML export: the exact files for a fixture lesson, the choices by language and page name,
// attachments (hostile names kept inside the page folder), failures, and the lesson opened by a
// real browser engine, worked through page by page, link by link and tab by tab.
#include "exchange/html_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "attachments_fake.h"
#include "core/files/file_system.h"
#include "core/xml/xml_writer.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/page_controller.h"
#include "export_document.h"
#include "fakes/platform_services_fake.h"
#include "support/environment.h"
#include "support/wave_file.h"

namespace {

const std::vector<QString> kEnglish{QStringLiteral("Page"),
                                    QStringLiteral("Normal View"),
                                    QStringLiteral("Slide Sorter View"),
                                    QStringLiteral("Attachments"),
                                    QStringLiteral("The Adobe SVG Viewer is not installed. Download now?"),
                                    QStringLiteral("To view this page you need an SVG viewer."),
                                    QStringLiteral("Click here for more information."),
                                    QStringLiteral("To view this page you need an SVG viewer. There is currently no "
                                                   "Adobe SVG Viewer available for your browser.")};

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder of its own, holding the installed web files (and no program file, so the
// version is the default one).
QString MakeProgramFolder() {
  const QString folder = QString::fromStdString(testing_support::MakeTempFolder("program"));
  EXPECT_EQ(CopyFolderTree(CFolderPath(QStringLiteral(PAGORA_WEB_DATA_DIR)),
                           CFolderPath(folder + QStringLiteral("/Data")), false),
            S_OK);
  return folder;
}

class HtmlExportTest : public ::testing::Test {
 protected:
  HtmlExportTest()
      : lesson(QStringLiteral("Lesson"),
               {{QStringLiteral("Fish & <chips>")}, {QString()}, {QStringLiteral("Twenty-one characters")}}) {
    request.targetPath = out + QStringLiteral("/Lesson.x");
    request.programFolder = program;
    request.texts = kEnglish;
    request.language = 1033;
  }
  IPageListModel* Pages() { return lesson.document->GetPageListModel(); }
  INotePageModel* Page(int index) {
    QString name;
    Pages()->GetPageNameAt(index, &name);
    return Pages()->GetPageModel(name);
  }
  // What the page's own writer gives for the page (the export copies it in).
  std::string PageSvg(int index) {
    CComPtr<IKAVRAXMLWriter> writer;
    CreateXmlStringWriter(&writer);
    EXPECT_EQ(Page(index)->WritePage(writer, 4, index + 1), S_OK);
    return writer->GetString();
  }
  QString Svg() { return QString::fromUtf8(ReadFile(out + QStringLiteral("/Lesson/Lesson.svg"))); }

  CExportDocument lesson;
  QString out = QString::fromStdString(testing_support::MakeTempFolder("html"));
  QString program = MakeProgramFolder();
  CHtmlExportRequest request;
};

TEST_F(HtmlExportTest, AFixtureLessonIsWrittenByteForByte) {
  CAttachmentsFake attachments({FileAttachment(QStringLiteral("notes.txt"), "hello\n"),
                                LinkAttachment(QStringLiteral("linked.doc")),
                                WebAttachment(QStringLiteral("Site"), QStringLiteral("http://example.org/?a=1&b=2"))});
  ASSERT_EQ(ExportPagesAsHtml(Pages(), &attachments, request), S_OK);

  QByteArray svg = ReadFile(QStringLiteral(PAGORA_TEST_DATA_DIR "/html_lesson.svg"));
  ASSERT_FALSE(svg.isEmpty());
  svg.chop(1);  // the fixture's own closing line feed
  for (int i = 0; i < 3; ++i)
    svg.replace("@PAGE" + QByteArray::number(i + 1) + "@", QByteArray::fromStdString(PageSvg(i)));
  svg.replace("@VIEWER@", ReadFile(program + QStringLiteral("/Data/coredrawing.xml")));
  EXPECT_EQ(ReadFile(out + QStringLiteral("/Lesson/Lesson.svg")).toStdString(), svg.toStdString());
  EXPECT_EQ(ReadFile(out + QStringLiteral("/Lesson.html")).toStdString(),
            ReadFile(QStringLiteral(PAGORA_TEST_DATA_DIR "/html_lesson.html")).toStdString());

  // Only the file is copied; the support files and the nine pictures are there.
  EXPECT_EQ(ReadFile(out + QStringLiteral("/Lesson/notes.txt")), QByteArray("hello\n"));
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/Lesson/linked.doc")));
  EXPECT_EQ(ReadFile(out + QStringLiteral("/Lesson/svgcheck.js")),
            ReadFile(program + QStringLiteral("/Data/svgcheck.js")));
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Lesson/svgcheck.vbs")));
  EXPECT_EQ(QDir(out + QStringLiteral("/Lesson/images")).entryList(QDir::Files).size(), 9);
}

TEST_F(HtmlExportTest, WithoutAttachmentsThereIsNoListNoTabAndNoLinkArray) {
  ASSERT_EQ(ExportPagesAsHtml(Pages(), nullptr, request), S_OK);
  const QString svg = Svg();
  EXPECT_FALSE(svg.contains(QRegularExpression(QStringLiteral("<g id=\"attach[0-9]"))));
  EXPECT_FALSE(svg.contains(QStringLiteral("id=\"attachmentsviewtext\"")));
  EXPECT_FALSE(svg.contains(QStringLiteral("var gAttachLink")));
  // "Attachments" is subtracted all the same: 990 - 2×36 - 80 - 124 - 80 and so on.
  EXPECT_TRUE(svg.contains(
      QStringLiteral("var gNumPages = 3;var gNumAttachments = 0;var gNavBarNormalX = 634;var gNavBarSep1X = 729;"
                     "var gNavBarSlideX = 750;var gNavBarSep2X = 889;var gNavBarAttachmentsX = 910;]]></script>")));
}

TEST(HtmlExportChoices, FontsAndWidthsByLanguage) {
  struct Case {
    LANGID language;
    const char* main;
    const char* second;
    int spacing;
  };
  const Case cases[] = {
      {1041, "MS PGothic", "MS PGothic", 22}, {1025, "Arial", "Courier New", 20}, {1028, "SimSun", "SimSun", 22},
      {2052, "SimSun", "SimSun", 22},         {1042, "Gulim", "Gulim", 22},       {1049, "Arial", "Courier New", 18},
      {1058, "Arial", "Courier New", 18},     {1033, "Arial", "Courier New", 36}, {0, "Arial", "Courier New", 36}};
  for (const Case& c : cases) {
    const CHtmlFonts fonts = HtmlFontsFor(c.language);
    EXPECT_STREQ(fonts.main, c.main) << c.language;
    EXPECT_STREQ(fonts.second, c.second) << c.language;
    EXPECT_EQ(HtmlTextWidth(5, fonts.widthFactor), c.spacing) << c.language;
  }
  EXPECT_EQ(HtmlTextWidth(11, HtmlFontsFor(1033).widthFactor), 80);  // "Normal View"
}

TEST_F(HtmlExportTest, ThumbnailTitlesByNameAndDirection) {
  struct Case {
    int page;
    bool rightToLeft;
    QString title;
  };
  const Case cases[] = {{0, false, QStringLiteral("Fish & <chips>")},
                        {1, false, QStringLiteral("Page 2")},
                        {1, true, QStringLiteral("2 Page")},
                        {2, false, QStringLiteral("Twenty-one character...")},
                        {2, true, QStringLiteral("...wenty-one characters")}};
  for (const Case& c : cases)
    EXPECT_EQ(MakeThumbnailTitle(Page(c.page), c.page + 1, kEnglish, c.rightToLeft), c.title) << c.page;

  // Right to left, the page title puts the name first and the page word last.
  request.rightToLeft = true;
  ASSERT_EQ(ExportPagesAsHtml(Pages(), nullptr, request), S_OK);
  EXPECT_TRUE(Svg().contains(QStringLiteral("<text>Fish &amp; &lt;chips&gt; :1 Page</text>")));
}

TEST_F(HtmlExportTest, HostileAttachmentNamesStayInsideThePageFolder) {
  // A file outside the page folder that a planted link points at.
  const QString outside = out + QStringLiteral("/outside.txt");
  QFile(outside).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/Lesson")));
  ASSERT_TRUE(QFile::link(outside, out + QStringLiteral("/Lesson/planted.txt")));

  CAttachmentsFake attachments(
      {FileAttachment(QStringLiteral("../../evil.txt"), "1"),
       FileAttachment(QStringLiteral("a\\b\\..\\..\\win.txt"), "2"), FileAttachment(QStringLiteral(".."), "3"),
       FileAttachment(QStringLiteral("x]]></script>\"y.txt"), "4"), FileAttachment(QStringLiteral("planted.txt"), "5"),
       WebAttachment(QStringLiteral("Bad"), QStringLiteral("http://e.org/]]>\"\n"))});
  ASSERT_EQ(ExportPagesAsHtml(Pages(), &attachments, request), S_OK);

  const QString folder = out + QStringLiteral("/Lesson/");
  EXPECT_EQ(ReadFile(folder + QStringLiteral("evil.txt")), QByteArray("1"));
  EXPECT_EQ(ReadFile(folder + QStringLiteral("win.txt")), QByteArray("2"));
  EXPECT_EQ(ReadFile(folder + QStringLiteral("attachment")), QByteArray("3"));
  EXPECT_EQ(ReadFile(folder + QStringLiteral("scripty.txt")), QByteArray("4"));
  EXPECT_EQ(ReadFile(folder + QStringLiteral("planted.txt")), QByteArray("5"));
  EXPECT_FALSE(QFileInfo(folder + QStringLiteral("planted.txt")).isSymLink());
  EXPECT_EQ(ReadFile(outside), QByteArray());
  // Nothing landed above the page folder.
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/evil.txt")));
  EXPECT_FALSE(QFile::exists(QFileInfo(out).dir().filePath(QStringLiteral("evil.txt"))));
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/win.txt")));

  // The script block holds the names as script strings, and its CDATA section ends only once.
  const QString svg = Svg();
  const qsizetype start = svg.indexOf(QStringLiteral("<script type=\"text/ecmascript\"><![CDATA[var gNumPages"));
  ASSERT_GE(start, 0);
  const qsizetype end = svg.indexOf(QStringLiteral("]]>"), start);
  EXPECT_EQ(svg.mid(end, 12), QStringLiteral("]]></script>"));
  EXPECT_TRUE(
      svg.mid(start, end - start).contains(QStringLiteral("gAttachLink[5] = \"http://e.org/]]\\x3E\\\"\\n\";")));
  // The shown names are XML text.
  EXPECT_TRUE(svg.contains(QStringLiteral("<text>x]]&gt;&lt;/script&gt;&quot;y.txt</text>")));
}

TEST_F(HtmlExportTest, FailuresEndTheExportAndLeaveNoHalfFile) {
  request.texts.resize(7);
  EXPECT_EQ(ExportPagesAsHtml(Pages(), nullptr, request), E_INVALIDARG);
  request.texts = kEnglish;

  // A target without a folder or title is refused, never joined into "/Lesson".
  for (const QString& target : {QStringLiteral("Lesson.x"), out + QStringLiteral("/.x")}) {
    request.targetPath = target;
    EXPECT_EQ(ExportPagesAsHtml(Pages(), nullptr, request), E_INVALIDARG) << target.toStdString();
  }

  // The page folder cannot be made (a file is in its way).
  QFile(out + QStringLiteral("/Blocked")).open(QIODevice::WriteOnly);
  request.targetPath = out + QStringLiteral("/Blocked.x");
  EXPECT_EQ(ExportPagesAsHtml(Pages(), nullptr, request), E_FAIL);
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/Blocked.html")));
  request.tolerateMissingFolder = true;
  EXPECT_EQ(ExportPagesAsHtml(Pages(), nullptr, request), E_FAIL);
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/Blocked.html")));

  // Without the installed viewer no SVG document is left and no host page is written.
  request.targetPath = out + QStringLiteral("/Lesson.x");
  request.programFolder = out + QStringLiteral("/nowhere");
  EXPECT_EQ(ExportPagesAsHtml(Pages(), nullptr, request), E_FAIL);
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/Lesson/Lesson.svg")));
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/Lesson.html")));
  EXPECT_TRUE(QDir(out + QStringLiteral("/Lesson")).exists());
}

// What the browser's DOM holds after loading the file and running its scripts.
QString DumpDom(const QString& chromium, const QString& file) {
  QProcess process;
  const QString profile = QString::fromStdString(testing_support::MakeTempFolder("chromium"));
  process.start(
      chromium,
      {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
       QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
       QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
       QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--dump-dom"), QStringLiteral("file://") + file});
  EXPECT_TRUE(process.waitForFinished(120000));
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(HtmlExportTest, ABrowserOpensTheLessonWithItsPagesAndLinks) {
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium): no browser check";
  CAttachmentsFake attachments({FileAttachment(QStringLiteral("notes & more.txt"), "hello"),
                                WebAttachment(QStringLiteral("Site"), QStringLiteral("http://example.org/")),
                                WebAttachment(QStringLiteral("Trap"), QStringLiteral("javascript:alert(1)"))});
  ASSERT_EQ(ExportPagesAsHtml(Pages(), &attachments, request), S_OK);

  // The host page embeds the SVG document under the type browsers know.
  const QString host = DumpDom(chromium, out + QStringLiteral("/Lesson.html"));
  EXPECT_TRUE(host.contains(QStringLiteral("<embed src=\"Lesson/Lesson.svg\" name=\"SVGEmbed\"")))
      << host.toStdString();
  EXPECT_TRUE(host.contains(QStringLiteral("type=\"image/svg+xml\"")));

  // The viewer ran: the first page shows, the others are hidden, every page has its thumbnail,
  // and the attachments link to the copy and the address (not to the script address).
  const QString svg = DumpDom(chromium, out + QStringLiteral("/Lesson/Lesson.svg"));
  EXPECT_TRUE(svg.contains(QStringLiteral("id=\"pagegrp1\" visibility=\"visible\""))) << svg.left(2000).toStdString();
  EXPECT_TRUE(svg.contains(QStringLiteral("id=\"pagegrp2\" visibility=\"hidden\"")));
  EXPECT_TRUE(svg.contains(QStringLiteral("id=\"pagegrp3\" visibility=\"hidden\"")));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(svg.contains(QStringLiteral("id=\"thumb%1\"").arg(n))) << n;
  EXPECT_TRUE(svg.contains(QStringLiteral("href=\"notes %26 more.txt\""))) << svg.toStdString();
  EXPECT_TRUE(svg.contains(QStringLiteral("href=\"http://example.org/\"")));
  EXPECT_FALSE(svg.contains(QStringLiteral("href=\"javascript:")));
}

// A person works the exported lesson in a browser with the mouse: every page through its
// thumbnail and the arrows, each page link (a whole-object link, the link icon, next and
// previous), both sizes of window, the sorter and its pages, the attachments and the sound. The
// checker (web_lesson_check.js) fails on any script error and on anything that does not show whole
// or does nothing when clicked.
TEST(HtmlExportInABrowser, EveryPageLinkTabAttachmentAndSoundWorks) {
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (chromium.isEmpty() || node.isEmpty()) GTEST_SKIP() << "chromium or node is not installed: no browser check";
  CPlatformServicesFake services;
  CExportDocument lesson(QStringLiteral("Lesson"),
                         {{QStringLiteral("Links")}, {QStringLiteral("A tall page"), 900}, {QStringLiteral("Last")}});
  IPageListModel* pages = lesson.document->GetPageListModel();
  ITempFileManager* files = lesson.document->GetTempFileManager();
  std::vector<QString> names;
  pages->CopyPageNames(&names);
  ASSERT_EQ(names.size(), 3u);
  services.SetLinkTargetPage(QStringLiteral("page://") + names[2], 3);
  services.SetLinkTargetPage(QStringLiteral("page://") + names[0], 1);
  auto add = [&](int page, const std::string& svg) {
    IAnnotation4Base* object = nullptr;
    EXPECT_EQ(ParseAnnotationFromSvgText(svg, files, &object), S_OK) << svg;
    if (!object) return static_cast<IAnnotation4Base*>(nullptr);
    CNotePageController* controller = lesson.document->GetNotePageListModel()->GetPageController(names[page]);
    controller->AddAnnotation(controller->RegisterAnnotation(object), -1);
    object->Release();
    return object;
  };
  const std::string rect = R"(<rect width="160" height="90" stroke="#000000" stroke-width="2" fill="#3366ff" )";
  add(0, rect + R"(x="100" y="100" shortcut="page://)" + names[2].toStdString() + R"(" shortcutArea="1"/>)");
  // The lower part of the tall page is where a fixed clip cut pages off.
  add(1, rect + R"(x="100" y="780" shortcut="nextPage();" shortcutArea="1"/>)");
  add(1, rect + R"(x="500" y="780" shortcut="previousPage();" shortcutArea="1"/>)");
  add(2, rect + R"(x="300" y="300" shortcut="page://)" + names[0].toStdString() + R"(" shortcutArea="0"/>)");
  const QString media = QString::fromStdString(testing_support::MakeTempFolder("media"));
  QFile wave(media + QStringLiteral("/bell.wav"));
  ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
  wave.write(QByteArray::fromStdString(testing_support::MakeWave(100)));
  wave.close();
  QString sound;
  ASSERT_EQ(files->AddFile(CFilePath(wave.fileName()), QStringLiteral("bell"), &sound, true), S_OK);
  IAnnotation4Base* ringing = add(0, rect + R"(x="500" y="450"/>)");
  ASSERT_NE(ringing, nullptr);
  ringing->SetProperty(CStringProp(ANNPROP_SOUND, sound));

  const QString out = QString::fromStdString(testing_support::MakeTempFolder("web"));
  CHtmlExportRequest request;
  request.targetPath = out + QStringLiteral("/Lesson.x");
  request.programFolder = MakeProgramFolder();
  request.texts = kEnglish;
  request.language = 1033;
  ASSERT_EQ(ExportDocumentAsHtml(lesson.document.get(), request), S_OK);
  EXPECT_EQ(ReadFile(out + QStringLiteral("/Lesson/") + sound),
            QByteArray::fromStdString(testing_support::MakeWave(100)))
      << "the sound lies beside the lesson";
  CAttachmentsFake attachments({FileAttachment(QStringLiteral("notes.txt"), "hello"),
                                WebAttachment(QStringLiteral("Trap"), QStringLiteral("javascript:alert(1)"))});
  request.mediaFiles = files;
  ASSERT_EQ(ExportPagesAsHtml(pages, &attachments, request), S_OK);

  QProcess checker;
  checker.setProcessChannelMode(QProcess::MergedChannels);
  checker.start(node, {QStringLiteral(PAGORA_TEST_SOURCE_DIR "/web_lesson_check.js"), chromium,
                       out + QStringLiteral("/Lesson.html")});
  ASSERT_TRUE(checker.waitForFinished(150000));
  const QString report = QString::fromUtf8(checker.readAll());
  EXPECT_EQ(checker.exitCode(), 0) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("3 pages, 4 page links, 1 sounds, 1 attachments checked")))
      << report.toStdString();
}

}  // namespace
