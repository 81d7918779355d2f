// The utilities: link classification, turning and mirroring objects, bounds of arrays, rendering
// into bitmaps, referenced files, data URIs and the float bounds.
#include "annotations/annotation_utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "annotations/test_kind.h"
#include "core/files/temp_files.h"
#include "core/zd/zd_image.h"
#include "fakes/temp_file_manager_fake.h"

namespace {
using Object = TestObject;

// Runs the annotation utilities on small objects and compares the resulting geometry, kinds,
// pixels and files with worked values. Objects are given as a corner and a size, and nested groups
// hand out their children through a property, which is how the kind tests get to look inside them.
// Several utilities change the object passed to them, so the steps of the turning and mirroring
// test build on one another and cannot be reordered. The data URI test also changes the shared
// temporary root and restores it.
Object MakeObject(float x, float y, float width, float height, LONG kind = 0, ITempFileManager* files = nullptr) {
  Object object(new CTestAnnotation(files, kind));
  object->SetRect(x, y, x + width, y + height);
  return object;
}

// A group that answers its children, as compounds do.
class CTestGroup final : public CAnnotationBase {
 public:
  // Takes over the reference that each child was created with and adds none, so the caller must
  // not release a child passed here.
  explicit CTestGroup(CAnnotationArray children) : CAnnotationBase(nullptr), m_children(std::move(children)) {}
  HRESULT WriteSvg(int, IKAVRAXMLWriter*, int) override { return S_OK; }
  HRESULT Draw(ZDGraphicsContext*, float, float, float, float, bool, float) override { return S_OK; }
  LONG GetKind() override { return ANNKIND_GROUP; }

 protected:
  // Answers the address of the group's own array, not a copy, so the array may be used only while
  // the group lives. Both the id and the value class must match.
  HRESULT GetKindProperty(CAnnProp& value) override {
    auto* children = dynamic_cast<CAnnotationArrayPtrProp*>(&value);
    if (value.GetId() != ANNPROP_CHILDREN || !children) return E_NOTIMPL;
    children->SetValue(&m_children);
    return S_OK;
  }

 private:
  // Private, so a group has to live on the heap and end through Release; nested groups let go of
  // their children in turn.
  ~CTestGroup() override {
    for (IAnnotation4Base* child : m_children) child->Release();
  }
  CAnnotationArray m_children;
};

TEST(AnnotationUtils, ClassifyLinkTarget) {
  struct Case {
    const char* text;
    bool unrecognised;
    BYTE kind;
  };
  const Case cases[] = {
      {"HTTP://Example.org", false, LINKKIND_WEB},
      {"mailto:a@b.c", false, LINKKIND_WEB},
      {"News:group", false, LINKKIND_WEB},
      {"wais://x", false, LINKKIND_WEB},
      {"File://c:/a.pdf", false, LINKKIND_FILE},
      {"page://Any name", false, LINKKIND_PAGE},
      {"firstPage();", false, LINKKIND_FIRST_PAGE},
      {"lastPage();", false, LINKKIND_LAST_PAGE},
      {"previousPage();", false, LINKKIND_PREVIOUS_PAGE},
      {"nextPage();", false, LINKKIND_NEXT_PAGE},
      {"FirstPage();", true, 99},
      {"javascript:x()", true, 99},
      {"", true, 99},
      {"www.example.org", true, 99},
  };
  for (const Case& c : cases) {
    BYTE kind = 99;
    EXPECT_EQ(ClassifyLinkTarget(QString::fromUtf8(c.text), &kind), c.unrecognised) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
}

TEST(AnnotationUtils, TurningMirroringAndScaling) {
  Object object = MakeObject(5, -5, 10, 10);  // centre (10, 0)
  // Moves the centre about the given point and turns the object itself as well: (10, 0) turned by
  // 90 about the origin lands on (0, 10).
  RotateAnnotationAboutPoint(object.get(), Gdiplus::PointF(0, 0), 90);
  const Gdiplus::PointF centre = GetAnnotationCenter(object.get());
  EXPECT_NEAR(centre.X, 0, 1e-4f);
  EXPECT_NEAR(centre.Y, 10, 1e-4f);
  EXPECT_EQ(object->GetRotation(), 90);

  Object reference = MakeObject(0, 0, 100, 100);
  reference->SetMirrored(true, false);
  reference->SetRotation(30);
  Object target = MakeObject(10, 40, 20, 20);  // centre (20, 50)
  // Mirrors about the reference's centre at x 50, so a centre at x 20 goes to 80 and the mirror
  // flag flips. The reference's rotation of 30 plays no part here, and a second mirroring restores
  // the start.
  ApplyReferenceMirror(reference.get(), target.get());
  EXPECT_EQ(GetAnnotationCenter(target.get()).X, 80);
  EXPECT_TRUE(target->IsMirroredH());
  ApplyReferenceMirror(reference.get(), target.get());
  EXPECT_EQ(GetAnnotationCenter(target.get()).X, 20);
  EXPECT_FALSE(target->IsMirroredH());
  ApplyReferenceTransform(reference.get(), target.get());
  UndoReferenceTransform(reference.get(), target.get());
  EXPECT_NEAR(GetAnnotationCenter(target.get()).X, 20, 1e-4f);
  EXPECT_NEAR(GetAnnotationCenter(target.get()).Y, 50, 1e-4f);
  EXPECT_NEAR(target->GetRotation(), 0, 1e-4f);
  EXPECT_FALSE(target->IsMirroredH());

  // Scales position as well as size: the frame (10, 40, 20, 20) becomes (5, 20, 10, 10).
  ScaleAnnotation(target.get(), 0.5f);
  EXPECT_EQ(target->Frame(), Gdiplus::RectF(5, 20, 10, 10));
}

TEST(AnnotationUtils, KindTestsAndGroups) {
  // The empty group inside does not stop the outer one from counting as pen ink only. The
  // references held by this array pass to penGroup.
  CAnnotationArray pens = {new CTestAnnotation(nullptr, ANNKIND_PEN), new CTestGroup({})};
  auto* penGroup = new CTestGroup(pens);
  auto* mixed = new CTestGroup(
      {new CTestAnnotation(nullptr, ANNKIND_PEN), new CTestGroup({new CTestAnnotation(nullptr, ANNKIND_TEXT)})});
  Object pen(new CTestAnnotation(nullptr, ANNKIND_PEN));
  EXPECT_TRUE(IsPenInkOnly(penGroup));
  EXPECT_TRUE(IsPenInkOnly(pen.get()));
  EXPECT_FALSE(IsPenInkOnly(mixed));
  EXPECT_FALSE(IsPenInkOnly(nullptr));
  EXPECT_TRUE(GroupContainsText(mixed));
  EXPECT_FALSE(GroupContainsText(penGroup));
  EXPECT_TRUE(IsGroupAnnotation(mixed));
  EXPECT_FALSE(IsTextAnnotation(nullptr));
  EXPECT_TRUE(IsFlashAnnotation(MakeObject(0, 0, 1, 1, ANNKIND_FLASH_VIDEO).get()));
  EXPECT_TRUE(HasBackgroundItemFlag(pen.get()));
  pen->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, LOCK_NO_MOVE));
  // One matching bit is enough: just LOCK_NO_MOVE is set, yet asking for either flag succeeds.
  EXPECT_TRUE(HasLockFlags(pen.get(), LOCK_NO_MOVE | LOCK_NO_SELECT));
  EXPECT_FALSE(HasLockFlags(pen.get(), LOCK_NO_RESIZE));
  pen->SetProperty(CLongProp(ANNPROP_OBJECT_ID, 7));
  EXPECT_EQ(GetAnnotationId(pen.get()), 7);
  EXPECT_TRUE(IsAnnotationIdInList(pen.get(), {3, 7}));
  EXPECT_FALSE(IsAnnotationIdInList(pen.get(), {}));
  penGroup->Release();
  mixed->Release();
}

TEST(AnnotationUtils, BoundsOfArrays) {
  EXPECT_EQ(GetAnnotationArrayBounds({}).right, 0);
  Object a = MakeObject(0, 0, 10, 10);
  Object b = MakeObject(50, 60, 10, 10);
  // The two frames span (0, 0) to (60, 70), and the bounds add 3 on each side. The handle bounds
  // below reach 32 further up.
  const RECT bounds = GetAnnotationArrayBounds({a.get(), b.get()});
  EXPECT_EQ((std::vector<LONG>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::vector<LONG>{-3, -3, 63, 73}));
  const RECT handles = GetAnnotationsBoundsAtUnitZoom({a.get(), b.get()});
  EXPECT_EQ(handles.top, -35);
}

TEST(AnnotationUtils, RenderingChoosesTheSizeAndDrawsAsAnImage) {
  // The object's bounds at zoom 1 are 206 by 106 (its frame grown by the handle margin).
  Object object = MakeObject(0, 0, 200, 100);
  struct Case {
    int width, height;
    bool keepAspect;
    UINT expectedWidth, expectedHeight;
  };
  // A zero side follows from the other: width 100 gives 100 * 106 / 206, about 51.5, cut to 51.
  // With keepAspect the size is a box to fit into, so 1000 by 53 is limited by its height and
  // gives width 103.
  const Case cases[] = {
      {100, 100, true, 100, 51}, {100, 100, false, 100, 100}, {100, 0, false, 100, 51},
      {0, 53, false, 103, 53},   {0, 0, false, 206, 106},     {1000, 53, true, 103, 53},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ZDBitmap> bitmap(RenderAnnotationToBitmap(object.get(), c.width, c.height, c.keepAspect));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(bitmap->GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
  }
  EXPECT_TRUE(object->LastDrawAlways());
  // At its own size the drawing is moved by the bounds' corner: the frame fills from (3, 3).
  std::unique_ptr<ZDBitmap> own(RenderAnnotationToBitmap(object.get(), 0, 0, false));
  Gdiplus::ARGB inside = 0, outside = 0;
  own->GetPixel(4, 4, &inside);
  own->GetPixel(1, 1, &outside);
  EXPECT_EQ(inside, 0xFFFF0000u);
  // The top byte is the alpha, so the margin around the frame stays fully transparent.
  EXPECT_EQ(outside >> 24, 0u);
  EXPECT_EQ(RenderAnnotationToBitmap(nullptr, 1, 1, false), nullptr);
}

TEST(AnnotationUtils, ReferencedFiles) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("attachments"));
  CTempFileManagerFake files(dir.path());
  Object object = MakeObject(0, 0, 10, 10, 0, &files);
  object->SetProperty(CStringProp(ANNPROP_SOUND, QStringLiteral("bell.wav")));
  object->SetProperty(CStringProp(ANNPROP_LINK, QStringLiteral("file://attachments/a.pdf")));
  std::vector<CFilePath> pictures, sounds, attachments;
  // Neither file has been created, so collecting goes by the object's properties and does not need
  // the files to exist.
  CollectReferencedFiles(object.get(), pictures, sounds, attachments);
  EXPECT_TRUE(pictures.empty());
  ASSERT_EQ(sounds.size(), 1u);
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_EQ(attachments[0].ToString(), dir.path() + QStringLiteral("/attachments/a.pdf"));
}

TEST(AnnotationUtils, DataUrisBecomeTemporaryFiles) {
  QTemporaryDir dir;
  // Saved because dir is removed when the test ends; without the restore at the end, later code
  // would be pointed at a folder that is gone.
  const CFolderPath previous = GetTempRootFolder();
  SetTempRootFolder(CFolderPath(dir.path()));
  struct Case {
    const char* text;
    const char* extension;
    HRESULT result;
    const char* suffix;
  };
  // Without a given extension the payload decides the suffix, and a given one wins, as the payload
  // saved both as .jpeg and as .bin shows. A payload that cannot be decoded still yields a path,
  // but no file.
  const Case cases[] = {
      {"data:;base64,iVBORw0KGgo=", "", S_OK, ".png"}, {"data:;base64,RldTCQ==", "", S_OK, ".swf"},
      {"data:;base64,RkxWAQ==", "", S_OK, ".flv"},     {"data:;base64,R0lGODlh", "", S_OK, ".gif"},
      {"data:;base64,/9j/4AAQ", "", S_OK, ".jpeg"},    {"data:;base64,/9j/4AAQ", ".bin", S_OK, ".bin"},
      {"data:;base64,@@@@", "", E_FAIL, ".jpeg"},      {"data:image/png;base64,iVBO", "", E_INVALIDARG, ""},
  };
  for (const Case& c : cases) {
    CFilePath path;
    EXPECT_EQ(SaveDataUriToTempFile(c.text, &path, QString::fromUtf8(c.extension)), c.result) << c.text;
    if (*c.suffix) {
      EXPECT_TRUE(path.ToString().endsWith(QString::fromUtf8(c.suffix))) << c.text;
    }
    EXPECT_EQ(QFile::exists(path.ToString()), c.result == S_OK) << c.text;
    if (!path.ToString().isEmpty()) QFile::remove(path.ToString());
  }
  SetTempRootFolder(previous);
}

// Empty bounds change nothing in a merge and take on the other side's extent. Joining (5, 5) with
// the box from (-1, 2) to (3, 8) gives corners (-1, 2) and (5, 8), a size of 6 by 6.
TEST(AnnotationUtils, FloatBounds) {
  CFloatBounds bounds, other, empty;
  EXPECT_TRUE(bounds.IsEmpty());
  bounds.Add(5, 5);
  EXPECT_EQ(bounds.Extent(), Gdiplus::RectF(5, 5, 0, 0));
  other.Add(-1, 8);
  other.Add(3, 2);
  bounds.Merge(other);
  bounds.Merge(empty);
  EXPECT_EQ(bounds.Extent(), Gdiplus::RectF(-1, 2, 6, 6));
  empty.Merge(other);
  EXPECT_EQ(empty.Extent(), other.Extent());
}

}  // namespace
