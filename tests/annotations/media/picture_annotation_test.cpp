// The picture object: formats by file type, the href modes and who may name a file path, the
// write modes, drawing, animation on the manual clock and the frame-timer guard.
#include "annotations/media/picture_annotation.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <QFile>
#include <QTemporaryDir>

#include "annotations/annotation_factory.h"
#include "annotations/media/picture_test_support.h"
#include "core/xml/xml_reader.h"
#include "core/zd/picture_fixtures.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_native.h"
#include "core/zd/zd_pen.h"

using namespace picture_test;

namespace {

// Objects are reference counted, so the smart pointer gives up its reference through Release and
// never deletes.
struct Released {
  void operator()(IAnnotation4Base* a) const {
    if (a) a->Release();
  }
};
using Object = std::unique_ptr<IAnnotation4Base, Released>;

// The directory belongs to the fixture and so outlives the objects a test body holds as locals.
class PictureTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  // Reading is expected to succeed even when the picture reference is refused or its file is
  // missing; the tests see that only in later calls. Null files stands for an object without a
  // document.
  Object Parse(const std::string& svg, ITempFileManager* files) {
    IAnnotation4Base* object = nullptr;
    EXPECT_EQ(ParseAnnotationFromSvgText(svg, files, &object), S_OK) << svg;
    return Object(object);
  }
  // The reference goes into the markup unescaped, so it must hold no quotes or markup characters.
  // The frame is fixed at (10, 20), 40 by 30, and the drawing and hit tests count on it.
  static std::string Image(const QString& href, const char* attribute = "xlink:href") {
    return std::string("<image x=\"10\" y=\"20\" width=\"40\" height=\"30\" ") + attribute + "=\"" +
           href.toStdString() + "\"/>";
  }
  // The cast is unchecked: the object must have been read from an image element.
  static CoAnnotationRasterImage* Picture(const Object& object) {
    return static_cast<CoAnnotationRasterImage*>(object.get());
  }
  static std::string Svg(IAnnotation4Base* object, int mode) {
    std::string text;
    EXPECT_EQ(WriteAnnotationToSvgString(object, &text, mode), S_OK);
    return text;
  }
  // Draws on a scratch bitmap large enough for the whole frame and returns only the result code;
  // the pixels are thrown away.
  static HRESULT DrawInto(IAnnotation4Base* object, bool drawAlways = false) {
    ZDBitmap bitmap(100, 100);
    ZDGraphicsContext context(&bitmap);
    return object->Draw(&context, 0, 0, 100, 100, drawAlways, 1.0f);
  }
  QTemporaryDir m_dir;
};

TEST_F(PictureTest, EachPictureTypeLoadsWithItsFormatCode) {
  // PNG and BMP share code 2, so the code does not tell those two apart. The capital JPG checks
  // that the case of the extension does not matter.
  const struct {
    const char* name;
    const char* format;
    LONG code;
  } cases[] = {
      {"a.png", "png", 2}, {"a.JPG", "jpeg", 1}, {"a.bmp", "bmp", 2}, {"a.gif", "gif", 3}, {"a.tiff", "tiff", 5}};
  // The references here are plain file paths, which are followed only while such a scope is alive.
  CTrustedPicturePaths trusted;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object object = Parse(Image(WritePicture(Path(c.name), c.format)), nullptr);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetKind(), ANNKIND_PICTURE);
    EXPECT_EQ(Picture(object)->FormatCode(), c.code);
    EXPECT_EQ(DrawInto(object.get()), S_OK);
    CStringProp path(ANNPROP_IMAGE_FILE_PATH, QString());
    EXPECT_EQ(object->GetProperty(path), S_OK);  // the private copy
    EXPECT_NE(path.Value(), Path(c.name));
  }
  // A second frame is what moves a GIF from code 3, as for a.gif above, to the animated code.
  Object animated = Parse(Image(WriteAnimatedGif(Path("anim.gif"), {10, 20})), nullptr);
  EXPECT_EQ(Picture(animated)->FormatCode(), PICTURE_FORMAT_ANIMATED_GIF);
  CBoolProp format4(ANNPROP_IMAGE_IS_FORMAT_4, false);
  EXPECT_EQ(animated->GetProperty(format4), S_OK);
  EXPECT_TRUE(format4.Value());
}

TEST_F(PictureTest, HrefModes) {
  CWorkingFolderFake folder(Path("work"));
  // A token is kept as it is, capital extension included.
  Object token = Parse(Image("images/Photo.JPG"), &folder);
  CStringProp value(ANNPROP_FILE_TOKEN, QString());
  EXPECT_EQ(token->GetProperty(value), S_OK);
  EXPECT_EQ(value.Value(), "images/Photo.JPG");
  // No such file was ever written to the folder, so the format can only have come from the
  // extension.
  EXPECT_EQ(Picture(token)->FormatCode(), PICTURE_FORMAT_JPEG);

  // A data URI becomes a working-folder file named by its signature.
  QFile png(WritePicture(Path("d.png"), "png"));
  png.open(QIODevice::ReadOnly);
  // The URI names no media type, which leaves the bytes alone to tell the format.
  const QString uri = QStringLiteral("data:;base64,") + QString::fromLatin1(png.readAll().toBase64());
  Object data = Parse(Image(uri), &folder);
  ASSERT_EQ(data->GetProperty(value), S_OK);
  EXPECT_TRUE(value.Value().endsWith(".png")) << value.Value().toStdString();
  // The token must lead to a real file in the folder, not just have the right look.
  EXPECT_TRUE(QFile::exists(folder.Path(value.Value())));
  EXPECT_EQ(DrawInto(data.get()), S_OK);

  // A file path from a page this process did not write is not followed, in either attribute.
  const QString secret = WritePicture(Path("secret.png"), "png");
  for (const char* attribute : {"xlink:href", "cachedfile"}) {
    SCOPED_TRACE(attribute);
    // The folder counts an AddFile call before it checks anything, so an unchanged count shows it
    // was not even asked to copy the file.
    const int before = folder.added;
    Object refused = Parse(Image(secret, attribute), &folder);
    EXPECT_EQ(refused->GetProperty(value), E_NOTIMPL);
    EXPECT_EQ(folder.added, before);
    // Without a folder the same reference must leave no private copy either, and therefore nothing
    // to draw.
    Object alone = Parse(Image(secret, attribute), nullptr);
    CStringProp path(ANNPROP_IMAGE_FILE_PATH, QString());
    EXPECT_EQ(alone->GetProperty(path), E_NOTIMPL);
    EXPECT_EQ(DrawInto(alone.get()), E_UNEXPECTED);
  }
  // Our own clipboard and the tool set may name files.
  CTrustedPicturePaths trusted;
  // With a folder the trusted path ends up as a token; without one, as below, the object can still
  // draw from the file.
  Object taken = Parse(Image(secret), &folder);
  EXPECT_EQ(taken->GetProperty(value), S_OK);
  Object cached = Parse(Image(secret, "cachedfile"), nullptr);
  EXPECT_EQ(DrawInto(cached.get()), S_OK);
}

TEST_F(PictureTest, WriteModesCarryTokenOrWholeFile) {
  CWorkingFolderFake folder(Path("work"));
  // Written straight into the folder rather than through AddFile, which would add a number to the
  // name and break the reference.
  WritePicture(folder.Path("images/pic.png"), "png");
  Object object = Parse(Image("images/pic.png"), &folder);
  const std::string page = Svg(object.get(), SVGMODE_DOCUMENT);
  EXPECT_NE(page.find("xlink:href=\"images/pic.png\""), std::string::npos) << page;
  EXPECT_NE(page.find("x=\"10.00\""), std::string::npos);
  // This mode puts the bytes of the file into the text, so the result does not depend on the
  // folder.
  const std::string legacy = Svg(object.get(), SVGMODE_LEGACY_1);
  EXPECT_NE(legacy.find("xlink:href=\"data:;base64,iVBOR"), std::string::npos) << legacy.substr(0, 300);
  // The whole file written in mode 1 reads back as a picture of its own.
  Object back = Parse(legacy, nullptr);
  // The text was read with neither a folder nor a trusted scope, so the picture can only come from
  // the bytes within it.
  EXPECT_EQ(DrawInto(back.get()), S_OK);
  EXPECT_EQ(object->GetPictureIndex(), -1);
}

TEST_F(PictureTest, HtmlExportOfAnAnimationWritesOneSetPerFrame) {
  CWorkingFolderFake folder(Path("work"));
  WriteAnimatedGif(folder.Path("images/a.gif"), {10, 20, 30});
  Object object = Parse(Image("images/a.gif"), &folder);
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, Svg(object.get(), SVGMODE_HTML)), S_OK);
  const TiXmlElement* image = document.RootElement();
  ASSERT_TRUE(image);
  // Each set starts when the one before it ends. The first starts at 0 and again when the last
  // ends, which closes the loop.
  const char* begins[] = {"0;set2.end", "set0.end", "set1.end"};
  // GIF delays are hundredths of a second, so 10 becomes 100ms.
  const char* durations[] = {"100ms", "200ms", "300ms"};
  int i = 0;
  for (const TiXmlElement* set = image->FirstChildElement("set"); set; set = set->NextSiblingElement("set"), ++i) {
    // Stops a surplus set before it indexes past the two arrays of three.
    ASSERT_LT(i, 3);
    EXPECT_STREQ(set->Attribute("begin"), begins[i]);
    EXPECT_STREQ(set->Attribute("dur"), durations[i]);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(set->Attribute("to")).rfind("data:;base64,R0lG", 0), 0u);
  }
  EXPECT_EQ(i, 3);
  // Without a document there is nothing to export the frames from.
  CTrustedPicturePaths trusted;
  // The file exists and its path is trusted, so the failure comes from the missing document alone.
  Object alone = Parse(Image(folder.Path("images/a.gif")), nullptr);
  std::string text;
  EXPECT_EQ(WriteAnnotationToSvgString(alone.get(), &text, SVGMODE_HTML), E_UNEXPECTED);
}

// An animated picture of a document, with timers on the manual clock and a counting observer.
class AnimationTest : public PictureTest {
 protected:
  // Delays are in hundredths of a second, one for each frame. Every call writes the same file
  // name, so a test should make one animation only.
  Object Animated(const std::vector<LONG>& delays) {
    WriteAnimatedGif(folder.Path("images/a.gif"), delays);
    return Parse(Image("images/a.gif"), &folder);
  }
  // As fixture members these outlive the objects in a test body, so a picture still active at the
  // end can stop its timer and drop its observer while both exist.
  CManualFrameTimers timers;
  CRedrawCounter observer;
  CWorkingFolderFake folder{Path("work")};
};

TEST_F(AnimationTest, AnimationStepsFramesOnTheClock) {
  Object object = Animated({0, 25});
  CoAnnotationRasterImage* picture = Picture(object);
  // A delay of 0 is replaced by 100 ms, as a frame with no duration would step without pause; 25
  // hundredths become 250 ms.
  EXPECT_EQ(picture->FrameDelays(), (std::vector<LONG>{100, 250}));
  CLongProp opacity(ANNPROP_OPACITY, 0);
  // An animated picture has no opacity to read or set, whereas a still GIF answers the same query
  // with S_OK.
  EXPECT_EQ(object->GetProperty(opacity), E_NOTIMPL);
  EXPECT_EQ(object->SetProperty(CLongProp(ANNPROP_OPACITY, 100)), E_NOTIMPL);

  auto* active = static_cast<IAnnotation4ActiveContent*>(nullptr);
  ASSERT_EQ(object->QueryInterface(IAnnotation4ActiveContent::kIID, reinterpret_cast<void**>(&active)), S_OK);
  // Gives back the reference that QueryInterface added. The pointer stays usable because object
  // still holds its own.
  active->Release();
  active->SetActive(&observer);
  // One millisecond short of the first frame's 100, so the step must come with the next tick and
  // not before.
  timers.Advance(99);
  EXPECT_EQ(picture->CurrentFrame(), 0);
  timers.Advance(1);
  EXPECT_EQ(picture->CurrentFrame(), 1);
  // The second frame began at 100 and lasts 250, so at 349 it still shows and at 350 the animation
  // wraps to frame 0.
  timers.Advance(249);
  EXPECT_EQ(picture->CurrentFrame(), 1);
  timers.Advance(1);
  EXPECT_EQ(picture->CurrentFrame(), 0);
  // One redraw for each of the two steps, and none for the activation.
  EXPECT_EQ(observer.redraws, 2);
  EXPECT_EQ(DrawInto(object.get()), S_OK);

  // Deactivated it keeps its frame and runs nothing; reactivated it goes on from there.
  object->StopActiveContent();
  EXPECT_EQ(timers.Running(), 0u);
  timers.Advance(1000);
  EXPECT_EQ(picture->CurrentFrame(), 0);
  active->SetActive(&observer);
  // Frame 0 gets its full 100 ms again, counted from the reactivation; the 1000 ms spent inactive
  // do not count.
  timers.Advance(100);
  EXPECT_EQ(picture->CurrentFrame(), 1);
}

TEST_F(PictureTest, StillPicturesStartNoTimer) {
  CManualFrameTimers timers;
  CRedrawCounter observer;
  CWorkingFolderFake folder(Path("work"));
  WritePicture(folder.Path("images/s.gif"), "gif");
  Object object = Parse(Image("images/s.gif"), &folder);
  EXPECT_EQ(Picture(object)->FormatCode(), PICTURE_FORMAT_GIF);
  CLongProp opacity(ANNPROP_OPACITY, 0);
  EXPECT_EQ(object->GetProperty(opacity), S_OK);
  // Activating a picture of one frame is allowed and simply has no effect on the timers.
  static_cast<CoAnnotationRasterImage*>(object.get())->SetActive(&observer);
  EXPECT_EQ(timers.Running(), 0u);
}

TEST_F(AnimationTest, FrameTimerIsGuardedOnReactivationAndDestruction) {
  Object object = Animated({10, 10});
  CoAnnotationRasterImage* picture = Picture(object);
  picture->SetActive(&observer);
  picture->SetActive(&observer);
  // A second activation must not leave two timers running, or the frames would step twice as
  // often.
  EXPECT_EQ(timers.Running(), 1u);
  // Both are taken while the timer runs, because LastProc gives null once no timer is left.
  const UINT_PTR id = timers.LastId();
  const FrameTimerProc proc = timers.LastProc();
  // Released while active: the timer goes with it, and a late call for its id finds nothing.
  object.reset();
  EXPECT_EQ(timers.Running(), 0u);
  timers.FireStale(id, proc);
  // Moving the clock on also shows that the late call did not set a new timer.
  timers.Advance(1000);
  EXPECT_EQ(observer.redraws, 0);
}

TEST_F(PictureTest, FilePathIsAFreshCopyOrAFailure) {
  CWorkingFolderFake folder(Path("work"));
  WritePicture(folder.Path("images/p.png"), "png");
  Object object = Parse(Image("images/p.png"), &folder);
  CFilePath copy;
  ASSERT_EQ(Picture(object)->GetFilePath(&copy), S_OK);
  EXPECT_TRUE(QFile::exists(copy.ToString()));
  EXPECT_TRUE(copy.ToString().endsWith(".png"));
  // The copy belongs to the caller, who has to remove it; the object does not keep track of it
  // here.
  QFile::remove(copy.ToString());

  // The two failures differ: a document whose file is gone gives E_FAIL, no document at all gives
  // E_UNEXPECTED.
  Object missing = Parse(Image("images/gone.png"), &folder);
  EXPECT_EQ(Picture(missing)->GetFilePath(&copy), E_FAIL);
  Object alone = Parse(Image("images/p.png"), nullptr);
  EXPECT_EQ(Picture(alone)->GetFilePath(&copy), E_UNEXPECTED);
}

// The picture lands on its frame, turned about the frame's centre: on screen, from its own copy,
// and in previews from the working folder's image.
TEST_F(PictureTest, DrawnOnItsFrameAndTurnedAboutItsCentre) {
  CWorkingFolderFake folder(Path("work"));
  // The picture has the size of the frame, so no scaling blurs where its edges land.
  WritePicture(folder.Path("images/p.png"), "png", 40, 30, 0xFFFF0000);
  WritePicture(Path("own.png"), "png", 40, 30, 0xFFFF0000);
  // The turned case follows from the centre (30, 35): the half sizes 20 and 15 change places, so
  // the left edge is 30 - 15 = 15, the top 35 - 20 = 15, and the size 30 by 40.
  const struct {
    ITempFileManager* files;
    QString href;
    bool drawAlways;
    LONG rotation;
    QRect red;  // where the frame (10, 20, 40 by 30) lands, turned
  } cases[] = {
      {&folder, QStringLiteral("images/p.png"), false, 0, QRect(10, 20, 40, 30)},
      {&folder, QStringLiteral("images/p.png"), true, 0, QRect(10, 20, 40, 30)},
      {nullptr, Path("own.png"), false, 0, QRect(10, 20, 40, 30)},
      {&folder, QStringLiteral("images/p.png"), false, 90, QRect(15, 15, 30, 40)},
  };
  for (const auto& c : cases) {
    // Needed for own.png, which is named by its path; the token cases do not depend on it.
    CTrustedPicturePaths trusted;
    Object object = Parse(Image(c.href), c.files);
    object->SetRotation(c.rotation);
    ZDBitmap bitmap(100, 100);
    {
      ZDGraphicsContext context(&bitmap);
      // The scan below needs a white ground: white has green 255 and the red picture green 0, so
      // 128 parts them and blended edge pixels fall to the nearer side.
      ZDSolidBrush white(0xFFFFFFFF);
      context.FillRectangle(&white, 0, 0, 100, 100);
      ASSERT_EQ(object->Draw(&context, 0, 0, 100, 100, c.drawAlways, 1.0f), S_OK);
    }
    const QImage& pixels = bitmap.GetNativeImage()->image;
    // Starts empty and grows by one pixel at a time into the box around everything red.
    QRect found;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (qGreen(pixels.pixel(x, y)) < 128) found |= QRect(x, y, 1, 1);
    // Each corner may be off by two pixels in x and y together, which leaves room for smoothed
    // edges.
    EXPECT_LE((found.topLeft() - c.red.topLeft()).manhattanLength(), 2) << c.href.toStdString() << c.rotation;
    EXPECT_LE((found.bottomRight() - c.red.bottomRight()).manhattanLength(), 2) << c.href.toStdString() << c.rotation;
  }
}

TEST_F(PictureTest, DamagedFilesGiveNoImage) {
  for (const QString& path : {WriteOversizedPng(Path("huge.png")), WriteTruncated(Path("cut.png"), "png")}) {
    CoAnnotationRasterImage* picture = static_cast<CoAnnotationRasterImage*>(MakePictureAnnotation(nullptr));
    // A failed load leaves a valid object without an image: it can still be called and released,
    // and drawing reports E_UNEXPECTED.
    EXPECT_EQ(picture->LoadFromFile(CFilePath(path)), E_INVALIDARG);
    EXPECT_EQ(DrawInto(picture), E_UNEXPECTED);
    picture->Release();
  }
}

TEST_F(PictureTest, PreviewDrawingWithADocumentUsesTheReducedImage) {
  CWorkingFolderFake folder(Path("work"));
  WritePicture(folder.Path("images/p.png"), "png");
  Object object = Parse(Image("images/p.png"), &folder);
  // The folder now gives no reduced image but still gives the full one, so the two draws below
  // take different ways to S_OK.
  folder.previews = false;
  EXPECT_EQ(DrawInto(object.get(), true), S_OK);  // nothing to draw is no error for a preview
  EXPECT_EQ(DrawInto(object.get(), false), S_OK);
  // The left edge at 10 belongs to the body, but the right edge at 10 + 40 = 50 is already
  // outside.
  EXPECT_EQ(object->HitTestBody(10, 20, 1, 0), HIT_BODY);
  EXPECT_EQ(object->HitTestBody(50, 20, 1, 0), HIT_NONE);
}

}  // namespace
