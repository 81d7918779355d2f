// Objects for inserted files: movie sizes, escaped file references, and link and sound texts.
#include "annotations/media/inserted_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "annotations/annotation_props.h"
#include "annotations/test_kind.h"

namespace {

// An uncompressed movie header whose frame is the size in pixels.
QString WriteMovie(const QString& path, int width, int height) {
  // The frame rectangle is packed bit by bit, highest bit first: a five-bit field width, then
  // least x, greatest x, least y and greatest y.
  std::vector<bool> bits;
  auto put = [&bits](long value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
  };
  put(16, 5);
  // Sizes go in as twentieths of a pixel. The widest case, 1600, gives 32000, which fits a signed
  // 16-bit field; above 1638 pixels the fields would have to be wider.
  for (long v : {0L, width * 20L, 0L, height * 20L}) put(v, 16);
  // 5 + 4 * 16 = 69 bits round up to 9 bytes, with the spare bits left zero.
  QByteArray rect((static_cast<int>(bits.size()) + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) rect[static_cast<int>(i / 8)] = static_cast<char>(rect[static_cast<int>(i / 8)] | (0x80 >> (i % 8)));
  QByteArray file("FWS\x08", 4);
  // The length counts the whole file, the first eight bytes included, so here 8 + 9 + 4 = 21,
  // stored low byte first.
  const quint32 length = static_cast<quint32>(8 + rect.size() + 4);
  for (int i = 0; i < 4; ++i) file.append(static_cast<char>((length >> (8 * i)) & 0xFF));
  // The count is passed because the literal starts with a zero byte, where a plain C string would
  // end.
  file.append(rect).append(QByteArray("\x00\x18\x01\x00", 4));
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  out.write(file);
  return path;
}

IAnnotation4Base* MakeMovieStandIn(ITempFileManager* files) { return new CTestAnnotation(files, ANNKIND_FLASH); }

TEST(InsertedFilesTest, MoviesWiderThanThePageAreScaledToIt) {
  QTemporaryDir dir;
  const AnnotationMaker previous = RegisterAnnotationKind(ANNKIND_FLASH, &MakeMovieStandIn);
  // 1600 by 1200 is halved to the 800 limit, 780 is under it and stays, and 1000 by 333 would be
  // 266.4 high, of which the fraction is dropped.
  const struct {
    int width, height;
    float insertedWidth, insertedHeight;
  } cases[] = {{1600, 1200, 800, 600}, {780, 500, 780, 500}, {1000, 333, 800, 266}};
  for (const auto& c : cases) {
    IAnnotation4Base* object = nullptr;
    // A reference with quotes and brackets still makes one element.
    ASSERT_EQ(CreateFlashAnnotationForFile(WriteMovie(dir.filePath("m.swf"), c.width, c.height),
                                           QStringLiteral("images/a\"b<c>.swf"), nullptr, &object),
              S_OK);
    float left = 0, top = 0, right = 0, bottom = 0;
    object->GetRect(&left, &top, &right, &bottom);
    EXPECT_EQ(right - left, c.insertedWidth) << c.width;
    EXPECT_EQ(bottom - top, c.insertedHeight) << c.width;
    object->Release();
  }
  // Without the movie kind in the build the factory's error comes back, with no object.
  RegisterAnnotationKind(ANNKIND_FLASH, nullptr);
  // Starting from a non-null value shows that the failing call itself clears the pointer.
  IAnnotation4Base* none = reinterpret_cast<IAnnotation4Base*>(1);
  EXPECT_TRUE(
      FAILED(CreateFlashAnnotationForFile(dir.filePath("m.swf"), QStringLiteral("images/m.swf"), nullptr, &none)));
  EXPECT_EQ(none, nullptr);
  RegisterAnnotationKind(ANNKIND_FLASH, previous);
}

TEST(InsertedFilesTest, LinkTextForAFile) {
  // A bare path gains the file prefix; one that already has it must not get a second.
  const struct {
    const char* path;
    const char* link;
  } cases[] = {{"C:\\docs\\a.pdf", "file://C:\\docs\\a.pdf"}, {"file://C:\\docs\\b.pdf", "file://C:\\docs\\b.pdf"}};
  for (const auto& c : cases) {
    IAnnotation4Base* object = nullptr;
    ASSERT_EQ(CreateLinkGroupForFile(QString::fromLatin1(c.path), nullptr, &object), S_OK);
    EXPECT_EQ(object->GetKind(), ANNKIND_TEXT);
    CStringProp link(ANNPROP_LINK, QString());
    ASSERT_EQ(object->GetProperty(link), S_OK);
    EXPECT_EQ(link.Value(), QString::fromLatin1(c.link));
    RECT bounds{};
    object->GetBounds(&bounds, true, 1.0f);
    EXPECT_GE(bounds.left, 0);
    object->Release();
  }
  IAnnotation4Base* sound = nullptr;
  ASSERT_EQ(CreateSoundTextAnnotation(QStringLiteral("bell.wav"), QStringLiteral("Bell"), nullptr, &sound), S_OK);
  CStringProp token(ANNPROP_SOUND, QString());
  EXPECT_EQ(sound->GetProperty(token), S_OK);
  EXPECT_EQ(token.Value(), "bell.wav");
  sound->Release();
}

}  // namespace
