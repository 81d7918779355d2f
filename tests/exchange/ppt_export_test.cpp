/*
 * Exports a lesson of three pages through CPPTExporter into a CPresentationServer and checks what
 * arrives there. The server keeps slides and shapes as plain objects, logs its calls and saves
 * through CPptxWriter, so tests can look at the objects, the log or the written package. The base
 * fixture installs the program and creates the document; LessonExport fills the pages on top of
 * it, and its Export runs the exporter and hands back the presentation. Later tests replace one
 * part at a time, such as the target path, the installed program or a call that fails, and the
 * mapping functions are tested on their own with tables of values.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>

#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/text/text_properties.h"
#include "document/attachments.h"
#include "document/interfaces/temp_file_manager.h"
#include "document/page_controller.h"
#include "document/pagora_document.h"
#include "exchange/ppt_exporter.h"
#include "exchange/pptx_writer.h"
#include "fakes/document_parent_fake.h"
#include "platform/com/stream.h"
#include "platform/office/presentation_server.h"
#include "platform/office/rtf_runs.h"
#include "platform/ui/script.h"
#include "platform/ui/winuser.h"
#include "platform/win/global_memory.h"

namespace {

using platform::office::Application;
using platform::office::CPresentationServer;
using platform::office::Presentation;
using platform::office::Shape;
using platform::office::ShapeKind;
using platform::office::Slide;

// The presentation program installed with its full set of ProgIDs, saving through our writer.
class PresentationProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CPresentationServer::Install(platform::office::DefaultPresentationProgIds()));
    ASSERT_EQ(m_server.RegisterClass(), S_OK);
    ASSERT_EQ(m_document.InitializeNew(), S_OK);
  }
  // Some tests uninstall the ids themselves to play a missing program, so this can run a second
  // time for the same ids.
  void TearDown() override { CPresentationServer::Uninstall(platform::office::DefaultPresentationProgIds()); }

  QString PageName(int index) {
    QString name;
    m_document.GetPageListModel()->GetPageNameAt(index, &name);
    return name;
  }
  // Takes a zero-based index and goes through the page's name, because controllers are looked up
  // by name.
  CNotePageController* Page(int index) { return m_document.GetNotePageListModel()->GetPageController(PageName(index)); }
  // Adds the object the SVG text describes to the page; answers it (the page holds it).
  IAnnotation4Base* Add(int page, const std::string& svg) {
    IAnnotation4Base* object = nullptr;
    EXPECT_EQ(ParseAnnotationFromSvgText(svg, m_document.GetTempFileManager(), &object), S_OK) << svg;
    // After a failed parse there is nothing to register; the expectation above has already
    // reported the SVG text.
    if (!object) return nullptr;
    Page(page)->AddAnnotation(Page(page)->RegisterAnnotation(object), -1);
    // Gives up the reference that parsing returned. The pointer answered below is borrowed and is
    // good only as long as the page keeps the object.
    object->Release();
    return object;
  }
  // A file taken into the working folder; answers the token objects name it by.
  QString WorkingFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out buffered bytes, so the temp file manager finds the whole content on disk.
    file.close();
    QString token;
    EXPECT_EQ(m_document.GetTempFileManager()->AddFile(CFilePath(path), CFilePath(path).GetTitle(), &token, true),
              S_OK);
    return token;
  }
  const Slide& SlideAt(const Presentation& presentation, size_t index) { return *presentation.slides.at(index); }
  bool Called(const char* role, DISPID id, const char* argument) const {
    for (const auto& call : m_server.Calls()) {
      // Arguments are compared as one string of types and values in call order, such as "I4 1,I4
      // 12", so a right value of a wrong type does not match.
      if (call.role == QLatin1String(role) && call.id == id && call.arguments.join(u',') == QLatin1String(argument))
        return true;
    }
    return false;
  }

  CPptxWriter m_writer;
  // Declared after the writer it points to: members are destroyed in reverse order, so the writer
  // outlives the server.
  CPresentationServer m_server{&m_writer};
  CDocumentParentFake m_parent;
  CPagoraDocument m_document{QStringLiteral("Lesson"), &m_parent, QString(), QString()};
  QTemporaryDir m_folder;
  platform::ui::CUiScript m_script;
};

QByteArray PngBytes(int width, int height, QRgb color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

const Shape* Find(const std::vector<std::shared_ptr<Shape>>& shapes, ShapeKind kind, int nth = 0) {
  for (const auto& shape : shapes) {
    // The counter drops only on shapes of the wanted kind, since && stops at the first mismatch:
    // nth 2 answers the third such shape. Children of groups are not searched; callers pass a
    // group's children for that.
    if (shape->kind == kind && nth-- == 0) return shape.get();
  }
  return nullptr;
}

// The lesson of three pages that the tests export: every kind of object, with links and a sound.
class LessonExport : public PresentationProgramFixture {
 protected:
  void SetUp() override {
    // Must come first, as the pages below are added to the document it initialises. The new
    // document brings one page and the two AddPage calls make it three.
    PresentationProgramFixture::SetUp();
    ASSERT_FALSE(m_document.GetPageListController()->AddPage(1).isEmpty());
    ASSERT_FALSE(m_document.GetPageListController()->AddPage(2).isEmpty());
    // The first page is lower than the second, so a slide size taken from the first page instead
    // of the tallest would show up.
    Page(0)->SetPageHeight(600);
    Page(1)->SetPageHeight(1200);
    // Red sits in the lowest byte: 0x00FFEEDD is red DD, green EE, blue FF and reads DDEEFF in the
    // saved package. The -1 on the next page means no colour.
    Page(0)->SetBackgroundColor(0x00FFEEDD);
    Page(1)->SetBackgroundColor(-1);

    // Page 1: a dashed line with an arrow end, a pen stroke at half opacity, a highlighter, a
    // filled rectangle and an oval.
    IAnnotation4Base* line = Add(0, R"(<line x1="100" y1="200" x2="300" y2="100" stroke="#ff0000" stroke-width="4"/>)");
    line->SetProperty(CDashStyleProp(ANNPROP_DASH_STYLE, DASH_DASH));
    // The two ends get different codes so that swapping them would be noticed: 20 at the end maps
    // to arrow style 2, and 2 at the start maps to 6.
    line->SetProperty(CLineCapProp(ANNPROP_END_CAP, 20));
    line->SetProperty(CLineCapProp(ANNPROP_START_CAP, 2));
    line->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("nextPage();")));
    // Tests find strokes by their place among the slide's polylines: the pen is 0, the highlighter
    // 1 and the rectangle, exported as a closed polyline, 2. Changing the order of adding here
    // breaks those lookups.
    IAnnotation4Base* pen = CreateAnnotationOfKind(ANNKIND_PEN, m_document.GetTempFileManager());
    pen->SetPoints({{10, 10}, {50, 40}, {90, 20}});
    // Opacity runs to 255, so 128 should arrive as a transparency of 1 - 128 / 255, about 0.498.
    pen->SetProperty(CLongProp(ANNPROP_OPACITY, 128));
    Page(0)->AddAnnotation(Page(0)->RegisterAnnotation(pen), -1);
    pen->Release();
    IAnnotation4Base* marker = CreateAnnotationOfKind(ANNKIND_HIGHLIGHTER, m_document.GetTempFileManager());
    marker->SetPoints({{20, 300}, {200, 300}});
    Page(0)->AddAnnotation(Page(0)->RegisterAnnotation(marker), -1);
    marker->Release();
    Add(0, R"(<rect x="400" y="100" width="120" height="80" stroke="#0000ff" stroke-width="2" fill="#00ff00"/>)");
    // Has no fill attribute on purpose; its oval has to arrive with an invisible fill.
    Add(0, R"(<ellipse cx="500" cy="400" rx="60" ry="30" stroke="#000000" stroke-width="1"/>)");

    // Page 2: a picture with a sound, a framed text, a group of two strokes linking to page 3 and
    // a stroke linking to a page that is gone.
    const std::string sky = WorkingFile(QStringLiteral("sky.png"), PngBytes(40, 30, qRgb(0, 0, 255))).toStdString();
    IAnnotation4Base* picture =
        Add(1, R"(<image x="10" y="20" width="160" height="120" xlink:href=")" + sky + R"("/>)");
    picture->SetProperty(
        CStringProp(ANNPROP_SOUND, WorkingFile(QStringLiteral("bell.wav"), QByteArray("RIFF....WAVE"))));
    Add(1,
        "<g class=\"textshape\" layoutx=\"0.10\" layouty=\"0.10\" layoutwidth=\"0.80\" layoutheight=\"0.80\">"
        "<rect x=\"300\" y=\"300\" width=\"200\" height=\"100\" stroke=\"#000000\" stroke-width=\"1\" "
        "fill=\"#ffffff\"/>"
        "<text transform=\"translate(320,310) rotate(0,80,15) scale(1.000,1.000)\" editwidth=\"160\" editheight=\"30\" "
        "forcewidth=\"1\"><tspan justification=\"left\" bullet=\"0\"><tspan><tspan x=\"0\" y=\"18\" textLength=\"60\" "
        "font-family=\"Liberation Sans\" font-size=\"20\" fill=\"#000000\">Inside</tspan></tspan></tspan></text></g>");
    const std::string third = PageName(2).toStdString();
    // Two strokes keep this a real group on the slide; a group with a single child is exported as
    // that child.
    IAnnotation4Base* group = Add(1,
                                  "<g class=\"layer\"><polyline points=\"500,500 520,540\" stroke=\"#000000\" "
                                  "stroke-width=\"2\"/><polyline points=\"540,500 560,540\" stroke=\"#000000\" "
                                  "stroke-width=\"2\"/></g>");
    // Page links carry the page's name, which the export has to turn into the id and position of
    // the matching slide.
    if (group) group->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("page://") + PageName(2)));
    IAnnotation4Base* lost = CreateAnnotationOfKind(ANNKIND_PEN, m_document.GetTempFileManager());
    lost->SetPoints({{600, 600}, {650, 650}});
    lost->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("page://no such page")));
    Page(1)->AddAnnotation(Page(1)->RegisterAnnotation(lost), -1);
    lost->Release();

    // Page 3: a creative pen stroke and a text with a web link.
    Add(2,
        "<g class=\"fancypen\" pentype=\"3\" image_size=\"2\" points=\"10.0,50.0 60.0,50.0 110.0,50.0 \" "
        "stroke-width=\"8\"><g class=\"penink\" inkstyle=\"1\" order=\"0\">"
        "<polyline points=\"0,0 10,10\" stroke=\"#ff0000\" stroke-width=\"2\"/></g></g>");
    IAnnotation4Base* text =
        Add(2,
            "<text transform=\"translate(100,200) rotate(0,80,15) scale(1.000,1.000)\" "
            "editwidth=\"160\" editheight=\"30\" forcewidth=\"1\"><tspan justification=\"left\" "
            "bullet=\"0\"><tspan><tspan x=\"0\" y=\"18\" textLength=\"60\" font-family=\"Liberation "
            "Sans\" font-size=\"8\" fill=\"#000000\">Small</tspan></tspan></tspan></text>");
    if (text) text->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("http://example.org/")));
    // Borrowed from the page; the font test reads the source text's size and width through it
    // after the export.
    m_smallText = text;
  }

  // Exports into the test's folder; the presentation as the program held it before closing.
  std::shared_ptr<Presentation> Export(HRESULT expected = S_OK) {
    CPPTExporter exporter;
    EXPECT_EQ(exporter.Export(&m_document, Target()), expected);
    // Null means that no program was started or that it holds no presentation; callers assert on
    // the result before using it.
    if (m_server.Applications().empty() || m_server.Applications()[0]->presentations.empty()) return nullptr;
    return m_server.Applications()[0]->presentations[0];
  }
  QString Target() const { return m_folder.filePath(QStringLiteral("lesson.pptx")); }

  IAnnotation4Base* m_smallText = nullptr;
};

TEST_F(LessonExport, EveryPageBecomesASlideOfTheTallestPagesSize) {
  auto presentation = Export();
  ASSERT_TRUE(presentation);
  const float factor = GetPointsPerPixel();
  EXPECT_EQ(presentation->sizeKind, 7);
  EXPECT_FLOAT_EQ(presentation->slideWidth, 800 * factor);
  EXPECT_FLOAT_EQ(presentation->slideHeight, 1200 * factor);
  ASSERT_EQ(presentation->slides.size(), 3u);
  // Slide positions are one-based in these calls: page index 0 is sent as 1 and page index 2 as 3,
  // each with 12 as the second argument.
  EXPECT_TRUE(Called("PptSlideList", 2004, "I4 1,I4 12"));
  EXPECT_TRUE(Called("PptSlideList", 2004, "I4 3,I4 12"));
  // A coloured page keeps its colour; a page without one gets a white picture.
  EXPECT_FALSE(SlideAt(*presentation, 0).followMasterBackground);
  EXPECT_EQ(SlideAt(*presentation, 0).background.color, 0x00FFEEDD);
  EXPECT_TRUE(SlideAt(*presentation, 0).background.pictureFile.isEmpty());
  const QImage white = QImage::fromData(SlideAt(*presentation, 1).background.pictureData);
  ASSERT_FALSE(white.isNull());
  // The picture is measured in page pixels and not in points, so the conversion factor does not
  // appear; the pixel tested next is its centre.
  EXPECT_EQ(white.size(), QSize(800, 1200));
  EXPECT_EQ(white.pixel(400, 600), qRgb(255, 255, 255));
  // The program that the export started is quit once its presentation is closed.
  ASSERT_EQ(m_server.Applications().size(), 1u);
  EXPECT_TRUE(m_server.Applications()[0]->quit);
  EXPECT_TRUE(m_server.Applications()[0]->presentations.empty());
}

TEST_F(LessonExport, LinesStrokesAndShapesCarryTheirMappedProperties) {
  auto presentation = Export();
  ASSERT_TRUE(presentation);
  const auto& shapes = SlideAt(*presentation, 0).shapes;
  const float factor = GetPointsPerPixel();

  // The line and its next-page picture are grouped; the line runs from bottom-left to top-right.
  const Shape* group = Find(shapes, ShapeKind::Group);
  ASSERT_TRUE(group);
  const Shape* line = Find(group->children, ShapeKind::Line);
  const Shape* icon = Find(group->children, ShapeKind::Picture);
  ASSERT_TRUE(line && icon);
  // Points keep the order in which the line was drawn, with y growing downwards: the start at 200
  // stays first. Sorting the ends would swap the arrows.
  EXPECT_FLOAT_EQ(line->points[0].y(), 200 * factor);
  EXPECT_FLOAT_EQ(line->points[1].y(), 100 * factor);
  EXPECT_EQ(line->line.dashStyle, 4);
  EXPECT_EQ(line->line.endArrowStyle, 2);
  EXPECT_EQ(line->line.beginArrowStyle, 6);
  // The stroke #ff0000 is pure red, which takes the low byte in this colour order.
  EXPECT_EQ(line->line.color, 0x0000FF);
  EXPECT_FLOAT_EQ(line->line.weight, 4);  // pixels, as the program takes it
  EXPECT_EQ(icon->click.action, 1);

  const Shape* pen = Find(shapes, ShapeKind::Polyline, 0);
  const Shape* marker = Find(shapes, ShapeKind::Polyline, 1);
  ASSERT_TRUE(pen && marker);
  // Compared with a tolerance, because the value has been through single precision.
  EXPECT_NEAR(pen->line.transparency, 1 - 128 / 255.0, 1e-5);
  EXPECT_FLOAT_EQ(pen->fill.transparency, 1.0f);
  EXPECT_FLOAT_EQ(marker->line.transparency, 0.5f);

  // The rectangle is a closed outline; the ellipse an oval.
  const Shape* rect = Find(shapes, ShapeKind::Polyline, 2);
  ASSERT_TRUE(rect);
  // An outline counts as closed when its last point repeats the first one.
  EXPECT_EQ(rect->points.front(), rect->points.back());
  EXPECT_EQ(rect->fill.color, 0x00FF00);
  EXPECT_TRUE(rect->fill.visible);
  const Shape* oval = Find(shapes, ShapeKind::Oval);
  ASSERT_TRUE(oval);
  // SVG gives radii, the shape a full width: rx 60 becomes 120 pixels before conversion.
  EXPECT_FLOAT_EQ(oval->width, 120 * factor);
  EXPECT_FALSE(oval->fill.visible);  // no fill colour
}

TEST_F(LessonExport, PicturesTextsGroupsLinksAndSounds) {
  auto presentation = Export();
  ASSERT_TRUE(presentation);
  const auto& shapes = SlideAt(*presentation, 1).shapes;
  const float factor = GetPointsPerPixel();
  // Attachments go to a folder named after the export without its extension: lesson.pptx puts them
  // into lesson.
  const QString attachments = m_folder.filePath(QStringLiteral("lesson"));

  // The picture and its sound, grouped; the sound is copied beside the export.
  const Shape* pictureGroup = nullptr;
  for (const auto& shape : shapes) {
    // The slide has several groups, so the one wanted is recognised by the media shape among its
    // children.
    if (shape->kind == ShapeKind::Group && Find(shape->children, ShapeKind::Media)) pictureGroup = shape.get();
  }
  ASSERT_TRUE(pictureGroup);
  const Shape* picture = Find(pictureGroup->children, ShapeKind::Picture);
  const Shape* sound = Find(pictureGroup->children, ShapeKind::Media);
  ASSERT_TRUE(picture && sound);
  // The size comes from the object on the page, 160 pixels wide, although the PNG itself has only
  // 40.
  EXPECT_FLOAT_EQ(picture->width, 160 * factor);
  EXPECT_EQ(sound->file, attachments + QStringLiteral("/bell.wav"));
  EXPECT_TRUE(QFile::exists(sound->file));

  // The framed text: frame and text box grouped, the text with its font scaled to the box.
  const Shape* textBox = nullptr;
  for (const auto& shape : shapes) {
    if (shape->kind == ShapeKind::Group) {
      if (const Shape* box = Find(shape->children, ShapeKind::TextBox)) textBox = box;
    }
  }
  ASSERT_TRUE(textBox);
  EXPECT_EQ(textBox->PlainText(), u"Inside");

  // The group of two strokes jumps to the third slide; the stroke whose page is gone keeps its
  // picture with action 7 and no hyperlink.
  bool pageJump = false, lostLink = false;
  // Slide ids are given by the server, so the expected start of the address is built from the real
  // one: with id 258 it would be "258, 3, ", the id followed by the one-based position.
  const QString thirdId = QString::number(SlideAt(*presentation, 2).id);
  for (const auto& shape : shapes) {
    if (shape->kind != ShapeKind::Group) continue;
    for (const auto& child : shape->children) {
      if (child->click.action == 7 && child->click.subAddress.startsWith(thirdId + QStringLiteral(", 3, ")))
        pageJump = true;
      // Action 7 alone does not tell the two links apart, as the page jump has it too; the absent
      // hyperlink does.
      if (child->click.action == 7 && !child->click.hasHyperlink) lostLink = true;
    }
  }
  EXPECT_TRUE(pageJump);
  EXPECT_TRUE(lostLink);
}

TEST_F(LessonExport, CreativePenIsAPngOnTheSlidesColourAndSmallFontsAreRoundedUp) {
  // Has to precede the export: the rendered picture is drawn on this colour, which is then named
  // as its transparent one.
  Page(2)->SetBackgroundColor(0x00336699);
  auto presentation = Export();
  ASSERT_TRUE(presentation);
  const auto& shapes = SlideAt(*presentation, 2).shapes;
  const Shape* rendered = Find(shapes, ShapeKind::Picture);
  ASSERT_TRUE(rendered);
  // Read after the exporter is gone, so the rendered file must outlast it.
  QFile file(rendered->file);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(rendered->file.endsWith(u".png"));
  EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8)) << "the picture is not PNG data";
  EXPECT_TRUE(rendered->transparentBackground);
  EXPECT_EQ(rendered->transparentColor, 0x00336699);
  EXPECT_FALSE(rendered->fill.visible);

  // The plain text with its web link picture; its size 8 grows with the box to a whole point.
  const Shape* group = Find(shapes, ShapeKind::Group);
  ASSERT_TRUE(group);
  const Shape* text = Find(group->children, ShapeKind::TextBox);
  const Shape* icon = Find(group->children, ShapeKind::Picture);
  ASSERT_TRUE(text && icon);
  EXPECT_EQ(icon->click.address, u"http://example.org/");
  ASSERT_FALSE(text->runs.empty());
  CTextPropertiesPtr copy;
  ASSERT_EQ(m_smallText->GetProperty(copy), S_OK);
  // Takes ownership of the copy that GetProperty handed out, so that it is deleted at the end of
  // the test.
  std::unique_ptr<CTextProperties> source(copy.Value());
  const float size = platform::office::RtfToRuns(QString::fromStdString(source->GetRtf())).at(0).fontSize;
  // The font grows by the ratio of the exported box to the source box, both in points. A size of 6
  // in a box 1.1 times as wide would give 6.6 and be sent as 7.
  const double scaled = size * text->width / (source->GetWidth() * GetPointsPerPixel());
  ASSERT_LT(scaled, 10);
  // Together with the limit of 10 above, this guards the test itself: a size that came out whole
  // would pass even without rounding.
  EXPECT_NE(scaled, std::ceil(scaled)) << "the case shows no rounding";
  EXPECT_EQ(text->runs[0].fontSize, std::ceil(scaled)) << "sizes below 10 are rounded up";
}

// The saved file read back with the standard library's ZIP and XML readers.
TEST_F(LessonExport, TheSavedPackageReadsBackWithItsSlidesAndShapes) {
  Export();
  ASSERT_TRUE(QFile::exists(Target()));
  QProcess reader;
  // Needs python3 on the path; the script prints one summary line per finding, and the lines are
  // matched below.
  reader.start(QStringLiteral("python3"), {QStringLiteral(PAGORA_TEST_SOURCE_DIR "/read_pptx.py"), Target()});
  ASSERT_TRUE(reader.waitForFinished(60000));
  const QString summary = QString::fromUtf8(reader.readAllStandardOutput());
  ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  const QStringList lines = summary.split(u'\n', Qt::SkipEmptyParts);
  const float factor = GetPointsPerPixel();
  EXPECT_EQ(
      lines.value(0),
      QStringLiteral("size %1 %2").arg(std::llround(800 * factor * 12700)).arg(std::llround(1200 * factor * 12700)));
  EXPECT_TRUE(lines.contains(u"slide 1 background=solid DDEEFF")) << summary.toStdString();
  EXPECT_TRUE(lines.contains(u"slide 2 background=picture")) << summary.toStdString();
  // Looks for a fragment anywhere in the summary, so these checks prove that an item is in the
  // package but not which slide holds it.
  auto has = [&](const QString& part) {
    for (const QString& line : lines) {
      if (line.contains(part)) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(QStringLiteral("geom=line"))) << summary.toStdString();
  EXPECT_TRUE(has(QStringLiteral("geom=ellipse")));
  EXPECT_TRUE(has(QStringLiteral("link=nextslide")));
  // The page link has become a reference to the third slide's part, while the nextPage(); script
  // above needs no target.
  EXPECT_TRUE(has(QStringLiteral("link=slide:slide3.xml")));
  EXPECT_TRUE(has(QStringLiteral("link=http://example.org/")));
  EXPECT_TRUE(has(QStringLiteral("text=Inside")));
  EXPECT_TRUE(has(QStringLiteral("audio=audio/wav")));
  EXPECT_TRUE(has(QStringLiteral("media=image/png")));
}

// Where a presentation program is installed, it converts the file: the file is one it opens.
TEST_F(LessonExport, APresentationProgramConvertsTheFile) {
  const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (office.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the conversion is not checked";
  Export();
  // A profile of its own keeps the conversion away from the user's settings and from an instance
  // that is already running.
  QTemporaryDir profile;
  QProcess convert;
  convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                         QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                         m_folder.path(), Target()});
  ASSERT_TRUE(convert.waitForFinished(180000));
  // The converter keeps the base name and changes the extension, so lesson.pptx comes out as
  // lesson.pdf in the given folder.
  QFile pdf(m_folder.filePath(QStringLiteral("lesson.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // Counts page objects in the raw bytes. The lookahead leaves out /Type /Pages, the nodes of the
  // page tree, which would otherwise be counted too.
  const auto pages = QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)")));
  EXPECT_EQ(pages, 3) << "one page per slide";
}

}  // namespace

namespace {

// Attachments of a document as the model hands them out: names, kinds and contents.
class CAttachmentsFake final : public IAttachmentsModel {
 public:
  struct Entry final : IPublicAttachmentInfo {
    QString name;
    // The exporter copies entries of kind 0 and leaves out kind 1, which the attachment test uses
    // for a link.
    int kind = 0;
    QByteArray content;
    int GetKind() override { return kind; }
    void GetName(QString* displayName) override { *displayName = name; }
    void GetTarget(QString* target) override { target->clear(); }
    LONG GetSize() override { return static_cast<LONG>(content.size()); }
    HICON GetIcon() override { return nullptr; }
    void GetFilePath(CFilePath* path) override { *path = CFilePath(); }
    HRESULT WriteLegacyXml(IKAVRAXMLWriter*, int) override { return E_NOTIMPL; }
    void OpenStream(CComPtr<IStream>* stream) override {
      // The block is movable, as a stream on global memory requires, so it must be locked to get
      // an address for the copy.
      HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(content.size()));
      std::memcpy(GlobalLock(memory), content.constData(), static_cast<size_t>(content.size()));
      GlobalUnlock(memory);
      IStream* made = nullptr;
      // TRUE hands the memory to the stream, which frees it on its last release; Attach then takes
      // over the one reference without adding another.
      CreateStreamOnHGlobal(memory, TRUE, &made);
      stream->Attach(made);
    }
  };
  void Add(const QString& name, int kind, const QByteArray& content) {
    m_entries.push_back(std::make_unique<Entry>());
    m_entries.back()->name = name;
    m_entries.back()->kind = kind;
    m_entries.back()->content = content;
  }
  void GetNames(std::vector<QString>* names) override {
    // Internal names are positions, "0", "1" and so on, unlike the display names. An exporter that
    // used them as file names would fail the test.
    for (size_t i = 0; i < m_entries.size(); ++i) names->push_back(QString::number(i));
  }
  // The entry stays owned by the model, so the caller must not delete it. A number past the end
  // throws from at(), and text that is no number converts to 0 and answers the first entry.
  HRESULT GetAttachmentInfo(const QString& name, IPublicAttachmentInfo** info) override {
    *info = m_entries.at(name.toUInt()).get();
    return S_OK;
  }
  void OpenAttachmentStream(CComPtr<IStream>* stream, const QString& name) override {
    m_entries.at(name.toUInt())->OpenStream(stream);
  }
  void FindByDisplayName(QString*, const QString&) override {}
  void FindByDisplayNameAndKind(QString*, const QString&, int) override {}
  void FindByDisplayName2(QString*, const QString&) override {}
  bool AreAllFileLinks() override { return false; }
  int GetCount() override { return static_cast<int>(m_entries.size()); }
  void GetAttachmentsFolder(CFolderPath* folder) override { *folder = CFolderPath(); }

 private:
  // Held by pointer so that entries already handed out stay in place when the vector grows.
  std::vector<std::unique_ptr<Entry>> m_entries;
};

using ExportFailures = LessonExport;

TEST_F(ExportFailures, AFailedSaveWarnsOnceAndAnswersAFailureThatNeedsNoSecondMessage) {
  QStringList shown;  // the texts of the box's controls
  // Set before the export because the box opens inside that call. The message is the text of a
  // child control, so the children are walked; answering 1 closes the box as OK does.
  m_script.Dialog([&shown](HWND box) -> INT_PTR {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR text[512] = {};
      GetWindowTextW(child, text, 512);
      shown << QString::fromUtf16(text);
    }
    return 1;
  });
  // A file where the target's folder should be.
  QFile blocker(m_folder.filePath(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString unwritable = m_folder.filePath(QStringLiteral("blocker/lesson.pptx"));
  CPPTExporter exporter;
  const HRESULT hr = exporter.Export(&m_document, unwritable);
  EXPECT_EQ(hr, kPptExportSaveFailed);
  // The user has already seen the box for this code, so the caller is told to stay silent; a plain
  // E_FAIL has shown nothing yet and still needs a message.
  EXPECT_FALSE(NeedsExportFailureMessage(hr));
  EXPECT_TRUE(NeedsExportFailureMessage(E_FAIL));
  ASSERT_EQ(m_script.Requests().size(), 1u);
  EXPECT_TRUE(shown.contains(QStringLiteral("Unable to create the export file \"%1\".").arg(unwritable)))
      << shown.join(u'|').toStdString();
  EXPECT_EQ(m_script.Requests()[0].caption, u"KAVRA Pagora Interactive Viewer");
}

TEST_F(ExportFailures, AnEmptyPathSavesNothingAndAMissingProgramStopsBeforeTheSlides) {
  {
    // The inner scope destroys this exporter before the applications are counted below.
    CPPTExporter exporter;
    EXPECT_EQ(exporter.Export(&m_document, QString()), E_INVALIDARG);
  }
  EXPECT_TRUE(m_script.Requests().empty());

  CPresentationServer::Uninstall(platform::office::DefaultPresentationProgIds());
  // Counted after uninstalling, so the comparison shows that the failed export started nothing,
  // whatever ran earlier.
  const size_t started = m_server.Applications().size();
  CPPTExporter exporter;
  EXPECT_EQ(exporter.Export(&m_document, Target()), E_FAIL);
  EXPECT_EQ(m_server.Applications().size(), started);
  EXPECT_FALSE(QFile::exists(Target()));
}

TEST_F(ExportFailures, AttachmentsAreCopiedUnderOneComponentOfTheirNamesAndLinksAreLeft) {
  CPresentationServer::Uninstall(platform::office::DefaultPresentationProgIds());
  CPPTExporter exporter;
  exporter.Export(&m_document, Target());  // sets the export path; the program is not there
  CAttachmentsFake attachments;
  attachments.Add(QStringLiteral("notes.txt"), 0, QByteArray("notes"));
  // Backslashes separate components as slashes do, so "a\b\win.txt" ends up as win.txt just as
  // this name ends up as escaped.txt.
  attachments.Add(QStringLiteral("../../escaped.txt"), 0, QByteArray("outside"));
  attachments.Add(QStringLiteral("a\\b\\win.txt"), 0, QByteArray("win"));
  attachments.Add(QStringLiteral("site.url"), 1, QByteArray("link"));
  EXPECT_EQ(exporter.ExportAttachments(&attachments), S_OK);
  const QDir folder(m_folder.filePath(QStringLiteral("lesson")));
  EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
            QStringList({QStringLiteral("escaped.txt"), QStringLiteral("notes.txt"), QStringLiteral("win.txt")}));
  QFile copy(folder.filePath(QStringLiteral("escaped.txt")));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("outside"));
  // From the lesson folder, two steps up lead to the parent of the test's folder, which is where
  // the unshortened name would have landed.
  EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("../escaped.txt"))));
}

}  // namespace

namespace {

TEST(PresentationValues, DashesLineEndsAndLinksMapToTheProgramsCodes) {
  // Each number goes through both maps. Numbers without a meaning in a map give 1, as 0 and 255 do
  // in both and 17 to 20 do for dashes.
  struct Case {
    LONG in;
    LONG dash;
    LONG cap;
  } cases[] = {{1, 4, 5},  {2, 2, 6},  {3, 5, 2},  {4, 6, 1},   {5, 1, 1}, {17, 1, 5},
               {18, 1, 6}, {19, 1, 5}, {20, 1, 2}, {255, 1, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(MapDashStyle(c.in), c.dash) << c.in;
    EXPECT_EQ(MapLineCap(c.in), c.cap) << c.in;
  }
  // Scripts are matched with their exact case: "nextPage();" is action 1, but "NextPage();" falls
  // through to 7 like an address. An empty link is 0, no action.
  struct Link {
    const char* text;
    LONG action;
  } links[] = {{"", 0},
               {"nextPage();", 1},
               {"previousPage();", 2},
               {"firstPage();", 3},
               {"lastPage();", 4},
               {"NextPage();", 7},
               {"page://Page 2", 7},
               {"http://example.org/", 7}};
  for (const Link& link : links) EXPECT_EQ(MapLinkAction(QString::fromLatin1(link.text)), link.action) << link.text;
}

TEST(PresentationValues, AttachmentNamesKeepOneComponent) {
  // The last component is kept and characters such as the question mark are dropped. When nothing
  // usable remains, as for "..", "/" or "folder/..", the name becomes "attachment".
  struct Case {
    const char16_t* name;
    const char16_t* file;
  } cases[] = {{u"notes.txt", u"notes.txt"}, {u"../../etc/passwd", u"passwd"},
               {u"a\\b\\c.doc", u"c.doc"},   {u"..", u"attachment"},
               {u"/", u"attachment"},        {u"what?.txt", u"what.txt"},
               {u"folder/..", u"attachment"}};
  for (const Case& c : cases) EXPECT_EQ(AttachmentFileName(QString::fromUtf16(c.name)), QString::fromUtf16(c.file));
}

TEST_F(LessonExport, ZeroRotationsAreNotSentAndAOneChildGroupIsThatChild) {
  // A group holding one stroke, turned by 30 degrees; the lesson's other objects are not turned.
  IAnnotation4Base* group = Add(2,
                                "<g class=\"layer\"><polyline points=\"700,700 720,740\" stroke=\"#000000\" "
                                "stroke-width=\"2\"/></g>");
  ASSERT_TRUE(group);
  // The angle belongs to the group, and since the group gives way to its only child, no rotation
  // is sent for it either.
  group->SetRotation(30);
  auto presentation = Export();
  ASSERT_TRUE(presentation);
  // 117 is the call that turns a shape; the refused-rotation test blocks the same id.
  for (const auto& call : m_server.Calls()) EXPECT_FALSE(call.role == u"PptShape" && call.id == 117);
  const auto& shapes = SlideAt(*presentation, 2).shapes;
  EXPECT_TRUE(std::none_of(shapes.begin(), shapes.end(), [](const auto& shape) {
    return shape->kind == ShapeKind::Group && shape->children.size() == 1;
  }));
  // Only the top level is counted, so the single stroke found here stands on the slide itself and
  // not inside a group.
  EXPECT_EQ(
      std::count_if(shapes.begin(), shapes.end(), [](const auto& shape) { return shape->kind == ShapeKind::Polyline; }),
      1);
}

}  // namespace

namespace {

// Only the rotation of pictures, texts and rendered strokes may fail without ending the export.
TEST_F(LessonExport, ARefusedRotationIsIgnoredForPicturesButEndsTheExportForShapes) {
  const std::string sky = WorkingFile(QStringLiteral("turned.png"), PngBytes(8, 8, qRgb(255, 0, 0))).toStdString();
  IAnnotation4Base* picture = Add(2, R"(<image x="300" y="300" width="80" height="80" xlink:href=")" + sky + R"("/>)");
  ASSERT_TRUE(picture);
  picture->SetRotation(45);
  // Stays in force for both exports below, so the same refusal meets first the picture and then
  // the rectangle.
  m_server.FailCalls(QStringLiteral("PptShape"), 117);
  {
    // Scoped so that the first presentation is closed before the second export begins.
    CPPTExporter exporter;
    EXPECT_EQ(exporter.Export(&m_document, Target()), S_OK);
  }
  IAnnotation4Base* shape = Add(2, R"(<rect x="10" y="10" width="50" height="50" stroke="#000000" stroke-width="1"/>)");
  ASSERT_TRUE(shape);
  shape->SetRotation(10);
  // Confirms that the rectangle took the angle; with a rotation of zero no call would be sent and
  // nothing could be refused.
  ASSERT_EQ(shape->GetRotation(), 10);
  CPPTExporter exporter;
  // The refusal leaves Export as an exception and not as a result code, so callers have to be
  // ready to catch it.
  EXPECT_THROW(exporter.Export(&m_document, Target()), COleDispatchException);
}

}  // namespace
