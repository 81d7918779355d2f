// The content importer: placement on the page, files dropped as objects, as pages and as a
// background, conversion by extension with its once-per-operation warning, pages made of objects,
// and files handed to the attachments.
#include "exchange/drop_content_importer.h"

#include <gtest/gtest.h>

#include <QFile>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "annotations/ink/annotation_pen.h"
#include "core/files/file_system.h"
#include "document/attachments.h"
#include "document/page_svg_file.h"
#include "exchange/clipboard_adapter_in.h"
#include "exchange/clipboard_formats.h"
#include "exchange/data_object_formats.h"
#include "exchange/pagora_data_object.h"
#include "tests/exchange/scripted_data_object.h"
#include "tests/fakes/temp_file_manager_fake.h"
#include "tests/support/environment.h"

namespace {

IAnnotation4Base* Box(float left, float top, float right, float bottom) {
  IAnnotation4Base* pen = CreatePenAnnotation(nullptr);
  pen->SetPoints({{left, top}, {right, bottom}});
  pen->SetRect(left, top, right, bottom);
  return pen;
}

// The casts cut the float edges towards zero, so a rectangle read back can be up to one unit off;
// exact comparisons need edges that are whole numbers.
RECT RectOf(IAnnotation4Base* annotation) {
  float left = 0, top = 0, right = 0, bottom = 0;
  annotation->GetRect(&left, &top, &right, &bottom);
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
}

// A working folder that makes a 40 by 20 object of every ".png" (consuming the file) and a
// background page of every ".bg.galleryitem", a page of every other ".galleryitem".
class CImportHost final : public CTempFileManagerFake {
 public:
  CImportHost() : CTempFileManagerFake(QString::fromStdString(testing_support::MakeTempFolder("host"))) {}
  // The pens are appended with their reference, which passes to the caller. Files of other
  // extensions are left on disk and still give S_OK, so the importer has to deal with them itself.
  HRESULT InsertFileByExtension(const std::vector<CFilePath>& files, std::vector<IAnnotation4Base*>* made) override {
    for (const CFilePath& file : files)
      if (file.GetExtension() == ".png") {
        made->push_back(Box(0, 0, 40, 20));
        DeleteFileForced(file);
      }
    return S_OK;
  }
  // The result counts the files handed in, not the records made: a list of one gallery item and
  // one other file returns 2 but adds one record.
  int ImportPackageFile(const std::vector<CFilePath>& files, CPageRecordList* records) override {
    for (const CFilePath& file : files) {
      if (file.GetExtension() != ".galleryitem") continue;
      auto page = std::make_unique<CPageSvgContent>(this);
      // A name such as "paper.bg.galleryitem" passes the extension check above as ".galleryitem",
      // so the longer suffix has to be looked for in the whole name.
      page->backgroundPage = file.GetName().endsWith(".bg.galleryitem");
      records->push_back(std::move(page));
    }
    return static_cast<int>(files.size());
  }
  // Each gallery item file asked for makes one 40 by 20 object at the origin.
  HRESULT InsertFileCopies(const std::vector<CFilePath>& files, std::vector<IAnnotation4Base*>* made) override {
    for (const CFilePath& file : files) {
      copied.push_back(file.ToString());
      made->push_back(Box(0, 0, 40, 20));
    }
    return S_OK;
  }
  HRESULT ReadAnnotationElement(TiXmlElement* element, std::vector<IAnnotation4Base*>* annotations) override {
    // The leading :: picks the free function; without it the call would look for an overload in
    // this class. What was read is appended before the result is returned, so the caller gets it
    // even when the reading reports a failure.
    CAnnotationArray read;
    const HRESULT hr = ::ReadAnnotationElement(read, element, nullptr);
    annotations->insert(annotations->end(), read.begin(), read.end());
    return hr;
  }
  // Paths in the order they were asked for, so a test can see which files were opened and also
  // which were not.
  std::vector<QString> copied;
};

// A document that records what the importer does to it.
class CDestination final : public IImportDestination {
 public:
  // Gives back the references taken in AddAnnotation; the callers still release the ones they got
  // in their own lists.
  ~CDestination() override {
    for (IAnnotation4Base* annotation : objects) annotation->Release();
  }
  // One page exists, at index 0. Any other index answers an empty name, which is how a test offers
  // a page that is not there.
  QString GetPageNameAt(int index) override { return index == 0 ? QStringLiteral("page1") : QString(); }
  void BeginRedrawBatch(const QString&) override { log += "begin;"; }
  void EndRedrawBatch(const QString&, bool) override { log += "end;"; }
  bool GetVisibleRect(RECT* rect) override {
    *rect = visible;
    return true;
  }
  void RecordPageState(const QString&, int kind) override { log += "state " + std::to_string(kind) + ";"; }
  void AddAnnotation(const QString&, IAnnotation4Base* annotation) override {
    // A reference of its own keeps the object alive here after the test has released its list of
    // added objects.
    annotation->AddRef();
    objects.push_back(annotation);
  }
  void RecordPageListUndo(int kind) override { log += "list " + std::to_string(kind) + ";"; }
  void InsertPage(int index, std::unique_ptr<CPageSvgContent> page, bool) override {
    log += "page " + std::to_string(index) + ";";
    pages.push_back(std::move(page));
  }
  QString GetCurrentPageName() override { return QStringLiteral("page2"); }
  void ShowPage(const QString&) override { log += "show;"; }
  void SetBackgroundPatternGroups(const QString&, CPageSvgContent&) override { log += "background;"; }
  void SavePageForRecovery(const QString&) override { log += "save;"; }
  void AddToMyContent(const CFilePath& file) override { collections.push_back(file.GetName()); }

  RECT visible{0, 0, 800, 600};
  // One entry per call in call order, each ended by a semicolon. Tests compare the whole text, so
  // an additional call or a changed order fails them as much as a lost one.
  std::string log;
  std::vector<IAnnotation4Base*> objects;
  std::vector<std::unique_ptr<CPageSvgContent>> pages;
  std::vector<QString> collections;
};

class CConverter final : public IFileConverter {
 public:
  HRESULT ConvertFile(const CFilePath& input, const CFilePath& output) override {
    // Recorded before the outcome is decided, so a failed attempt shows up in the list too.
    converted.push_back(input.GetName() + " > " + output.GetName());
    if (input.GetTitle() == "broken") return E_FAIL;
    // The output really has to exist, as a successful conversion leaves a file behind for the
    // importer to go on with.
    testing_support::WriteFile(output.ToString().toStdString(), "converted");
    return S_OK;
  }
  void ShowUnsupportedMediaMessage() override { ++warnings; }
  std::vector<QString> converted;
  int warnings = 0;
};

// Files of the names in a folder of their own, dropped as CF_HDROP.
CScriptedDataObject* DroppedFiles(const std::vector<std::string>& names) {
  // A new folder for each call keeps equal names in different tests apart. Each file holds its own
  // name as content.
  const std::string folder = testing_support::MakeTempFolder("dropped");
  std::vector<QString> paths;
  for (const std::string& name : names)
    paths.push_back(QString::fromStdString(testing_support::WriteFile(folder + "/" + name, name)));
  HGLOBAL block = CreateDropFilesBlock(paths);
  CGlobalLock locked(block);
  auto* object = new CScriptedDataObject;
  // The size is passed along because the block holds zero bytes between its paths; a string built
  // from the pointer alone would end at the first of them.
  object->Offer(CF_HDROP, std::string(reinterpret_cast<const char*>(locked.Get()), locked.Size()));
  GlobalFree(block);
  return object;
}

// One finished import with everything it used. The host is declared first and therefore destroyed
// last: pages kept by the document were built with a pointer to it. Tests check the result first
// and then call the importer's insert methods on the document member.
struct CImport {
  explicit CImport(const std::vector<std::string>& names, DWORD soundMask = 0)
      : importer(false, soundMask, 0), scratch(QString::fromStdString(testing_support::MakeTempFolder("scratch"))) {
    // The object and its reader live until the end of this constructor, so what is inserted later
    // has to come from the importer itself.
    ComRef object(DroppedFiles(names));
    CClipboardAdapterIn reader(object.object);
    result = importer.ImportFromClipboard(&host, scratch, &reader, &converter);
  }
  CImportHost host;
  CConverter converter;
  CDropContentImporter importer;
  CFolderPath scratch;
  CDestination document;
  HRESULT result;
};

// Each case imports one 40 by 20 object and inserts it at 100, 50. The expected 113, 63 is that
// point plus 13 on both axes, and 213 is the visible left edge of 200 plus the same 13.
TEST(DropContentImporterTest, ObjectsArePlacedAtThePointWithTheMargin) {
  // The host's objects are made at the page origin; what is centred is their bounds (the object
  // with its decorations), what moves is their rectangle.
  const struct {
    const char* why;
    // Handed to InsertAtPoint as they are: centre puts the middle of the bounds at the point,
    // clamp moves the content back into the visible area.
    bool centre, clamp;
    RECT visible;
    LONG left, top;  // centred: x of the bounds' centre (shifted: their left edge)
  } cases[] = {
      {"dropped", false, false, {0, 0, 800, 600}, 113, 63},
      {"pasted: centred", true, true, {0, 0, 800, 600}, 113, 63},
      {"pasted near the left edge: shifted back in", true, true, {200, 0, 800, 600}, 213, 63},
  };
  // The bounds of an object at the origin begin a little outside its rectangle (its line width).
  IAnnotation4Base* probe = Box(0, 0, 40, 20);
  // Measured rather than written down, so the test does not depend on how far a pen's line reaches
  // beyond its rectangle.
  const RECT origin = GetAnnotationsBoundsAtUnitZoom({probe});
  probe->Release();
  for (const auto& c : cases) {
    CImport import({"picture.png"});
    ASSERT_EQ(import.result, S_OK) << c.why;
    import.document.visible = c.visible;
    std::vector<IAnnotation4Base*> added;
    ASSERT_EQ(import.importer.InsertAtPoint(36, 100, 50, &import.document, 0, c.centre, c.clamp, &added), S_OK);
    ASSERT_EQ(added.size(), 1u) << c.why;
    const RECT rect = RectOf(added[0]);
    const RECT bounds = GetAnnotationsBoundsAtUnitZoom(added);
    // Moved as its bounds were placed; the bounds' offsets from the rectangle stay.
    // Shifted back in, the bounds' left edge lies at the margin inside the visible area.
    const LONG left = !c.centre ? rect.left : c.visible.left ? bounds.left : (bounds.left + bounds.right) / 2;
    const LONG top = rect.top;
    // A centred object's expected middle is moved by the offset its bounds had at the origin: were
    // that offset -2, the middle would be expected at 111. The tolerance of 1 takes up the halving
    // and the cut to whole numbers.
    EXPECT_NEAR(left, c.left + (c.centre && !c.visible.left ? origin.left : 0), 1) << c.why;
    // A pen's bounds at unit zoom are not those of its rectangle shifted in height (they keep
    // room for its handles), so only the dropped case is checked in y.
    if (!c.centre) {
      EXPECT_NEAR(top, c.top, 1) << c.why;
    }
    // Placing moves the object without scaling it, so the width of 40 stays in each case.
    EXPECT_EQ(rect.right - rect.left, 40) << c.why;
    // The undo state is recorded before the page changes and the recovery save follows, both
    // inside one redraw batch. The 36 is the kind passed in above, handed on unchanged.
    EXPECT_EQ(import.document.log, "begin;state 36;save;end;") << c.why;
    // The list carries references of its own, apart from those the document took.
    for (IAnnotation4Base* annotation : added) annotation->Release();
  }
  CImport missing({"picture.png"});
  std::vector<IAnnotation4Base*> added;
  // Page index 5 has no name, so the insertion is refused. The empty log below shows that this
  // happens before a redraw batch or an undo record is begun.
  EXPECT_EQ(missing.importer.InsertAtPoint(36, 0, 0, &missing.document, 5, false, false, &added), E_INVALIDARG);
  EXPECT_EQ(missing.document.log, "");
}

// The same importer calls lead to different places depending on what the files turned into:
// objects, whole pages, a background or a collection.
TEST(DropContentImporterTest, AFileListDroppedAsObjectsPagesOrBackground) {
  // Objects on the page, and a collection that goes to My Content only.
  CImport objects({"one.png", "two.png", "set.gallery"});
  std::vector<IAnnotation4Base*> added;
  ASSERT_EQ(objects.importer.InsertAtPoint(36, 0, 0, &objects.document, 0, false, false, &added), S_OK);
  // Three files were dropped but two objects come back, since the collection goes another way and
  // puts nothing on the page.
  EXPECT_EQ(added.size(), 2u);
  EXPECT_EQ(objects.document.objects.size(), 2u);
  EXPECT_EQ(objects.document.collections, std::vector<QString>{"set.gallery"});
  for (IAnnotation4Base* annotation : added) annotation->Release();
  // The pointers were just released, and the list is used again by the later insertions.
  added.clear();

  // On the page sorter: two pictures make two pages, one picture goes onto the target page.
  CImport two({"one.png", "two.png"});
  ASSERT_EQ(two.importer.InsertAsPages(21, 0, 0, &two.document, 0), S_OK);
  // With target index 0 the new pages go in behind it, at 1 and 2. The list undo is recorded once
  // for both, and the showing waits until both are in.
  EXPECT_EQ(two.document.log, "list 21;page 1;page 2;show;");
  ASSERT_EQ(two.document.pages.size(), 2u);
  EXPECT_EQ(two.document.pages[0]->objects.size(), 1u);
  EXPECT_EQ(two.document.pages[0]->title, "Untitled");  // a pen has no comment
  CImport one({"one.png"});
  // A lone picture makes no page here: the object is added to the page at index 0 instead.
  ASSERT_EQ(one.importer.InsertAsPages(21, 0, 0, &one.document, 0), S_OK);
  EXPECT_TRUE(one.document.pages.empty());
  EXPECT_EQ(one.document.objects.size(), 1u);

  // A background item sets the page's background in one undo step and inserts no page.
  CImport background({"paper.bg.galleryitem"});
  ASSERT_EQ(background.importer.InsertAtPoint(36, 0, 0, &background.document, 0, false, false, &added), S_OK);
  // The undo entry is one of the page's state and not of the page list, because the number of
  // pages does not change.
  EXPECT_EQ(background.document.log, "begin;state 36;background;save;end;");
  EXPECT_TRUE(background.document.pages.empty());
  CImport templates({"a.galleryitem", "b.galleryitem"});
  ASSERT_EQ(templates.importer.InsertAtPoint(36, 0, 0, &templates.document, 0, false, false, &added), S_OK);
  // Ordinary gallery items become pages even when dropped at a point, so a list undo takes the
  // place of the state undo, while the batch and the recovery save stay.
  EXPECT_EQ(templates.document.log, "begin;list 36;page 1;page 2;show;save;end;");
}

TEST(DropContentImporterTest, FilesAreConvertedByExtensionAndUnsupportedMediaSaidOnce) {
  CImport import({"lesson.vqk", "broken.pgr", "a.wav", "b.wav", "c.mp3", "notes.txt", "old.WMA"}, 0x40000);
  std::vector<QString> names;
  for (const CFilePath& file : import.importer.Files()) names.push_back(file.GetName());
  // Six names remain of seven files: the failed conversion drops out, and the others keep the
  // order they were dropped in, converted ones under their new extension.
  EXPECT_EQ(names, (std::vector<QString>{"lesson.pagora", "a.wav", "b.wav", "c.mp3", "notes.txt", "old.mp3"}));
  // The three files that need converting reach the converter, the failing one included. The .wav,
  // .mp3 and .txt files are not handed to it.
  EXPECT_EQ(import.converter.converted,
            (std::vector<QString>{"lesson.vqk > lesson.pagora", "broken.pgr > broken.pagora", "old.WMA > old.mp3"}));
  EXPECT_EQ(import.converter.warnings, 1);
  EXPECT_FALSE(QFile::exists(import.scratch.Combine("lesson.vqk")));  // the input goes
  // The comparison ignores case, as "old.WMA" above shows too. An .mp3 is what sound is converted
  // to, so it does not need converting itself.
  EXPECT_TRUE(CDropContentImporter::IsConvertibleExtension(".MPG"));
  EXPECT_FALSE(CDropContentImporter::IsConvertibleExtension(".mp3"));
}

TEST(DropContentImporterTest, OwnObjectsArePastedAsOneBlockAtTheOrigin) {
  CImportHost host;
  CConverter converter;
  IDataObject* copy = nullptr;
  IAnnotation4Base* first = Box(200, 100, 240, 120);
  IAnnotation4Base* second = Box(300, 150, 310, 160);
  ASSERT_EQ(CreateDataObjectForAnnotations({first, second}, &copy), S_OK);
  // Released before the import, so the data object has to hold whatever it needs of the two pens
  // by itself.
  first->Release();
  second->Release();
  CDropContentImporter importer(false, 0, 0);
  {
    CClipboardAdapterIn reader(copy);
    // The test's reference goes while the reader is in use, so the reader must have taken its own.
    // The inner scope then ends the reader before the importer's results are looked at.
    copy->Release();
    ASSERT_EQ(importer.ImportFromClipboard(
                  &host, CFolderPath(QString::fromStdString(testing_support::MakeTempFolder())), &reader, &converter),
              S_OK);
  }
  ASSERT_EQ(importer.Annotations().size(), 2u);
  EXPECT_TRUE(importer.IsPositioned());
  const RECT a = RectOf(importer.Annotations()[0]), b = RectOf(importer.Annotations()[1]);
  const RECT block = GetAnnotationsBoundsAtUnitZoom(importer.Annotations());
  // It is the bounds of both objects together that start at 0, 0, so the first rectangle may lie
  // slightly inside.
  EXPECT_EQ(block.left, 0);
  EXPECT_EQ(block.top, 0);
  // The distance between the objects survives the move: 300 - 200 = 100 across and 150 - 100 = 50
  // down.
  EXPECT_EQ(b.left - a.left, 100);
  EXPECT_EQ(b.top - a.top, 50);
  // As pages, positioned content still goes onto the target page.
  CDestination document;
  // Two objects from files would have made two pages; a positioned block keeps its layout by
  // staying together on one page.
  ASSERT_EQ(importer.InsertAsPages(21, 10, 10, &document, 0), S_OK);
  EXPECT_EQ(document.objects.size(), 2u);
  EXPECT_TRUE(document.pages.empty());
}

TEST(DropContentImporterTest, PositionedGalleryItemsLoadOnlyGalleryItemFilesAtTheirPoints) {
  // Any program may offer the list: an href naming another of the user's files is left alone.
  auto* offered = new CScriptedDataObject;
  offered->Offer(GetPositionedGalleryItemFormat(),
                 "<clipboard><item xlink:href=\"/home/ann/.ssh/id_rsa\" x=\"5\" y=\"5\"/>"
                 "<item xlink:href=\"/tmp/pagora1.galleryitem\" x=\"30.000000\" y=\"12.000000\"/>"
                 "<item xlink:href=\"/tmp/lesson.pagora\" x=\"1\" y=\"1\"/>"
                 "<item xlink:href=\"/tmp/Pagora2.GalleryItem\" x=\"0\" y=\"40\"/></clipboard>");
  ComRef object(offered);
  CImportHost host;
  CDropContentImporter importer(false, 0, 0);
  CClipboardAdapterIn reader(object.object);
  // No converter is passed, as this format names gallery items and leads to no conversion.
  ASSERT_EQ(importer.ImportFromClipboard(&host, CFolderPath(QString::fromStdString(testing_support::MakeTempFolder())),
                                         &reader, nullptr),
            S_OK);
  // Two of the four entries are asked for. The extension is matched without regard to case, and
  // the order of the list is kept.
  EXPECT_EQ(host.copied, (std::vector<QString>{"/tmp/pagora1.galleryitem", "/tmp/Pagora2.GalleryItem"}));
  ASSERT_EQ(importer.Annotations().size(), 2u);
  EXPECT_TRUE(importer.IsPositioned());
  // The item's point is added to the host's 40 by 20 object at the origin, without the margin used
  // for dropped files: 30 + 40 = 70 and 12 + 20 = 32.
  EXPECT_EQ(RectOf(importer.Annotations()[0]), (RECT{30, 12, 70, 32}));
  EXPECT_EQ(RectOf(importer.Annotations()[1]), (RECT{0, 40, 40, 60}));
}

// An object 1600 wide is halved to the page width of 800, so its height of 300 becomes 150. The
// second one also loses its top offset of 100, while the narrow one keeps both place and size.
TEST(DropContentImporterTest, WideObjectsArePagesScaledToThePageWidth) {
  IAnnotation4Base* wide = Box(0, 0, 1600, 300);
  IAnnotation4Base* shifted = Box(0, 100, 1600, 400);
  IAnnotation4Base* narrow = Box(10, 10, 110, 60);
  std::vector<std::unique_ptr<CPageSvgContent>> pages;
  MakePagesFromAnnotations(nullptr, {wide, shifted, narrow}, &pages);
  ASSERT_EQ(pages.size(), 3u);
  const struct {
    IAnnotation4Base* object;
    RECT rect;
    LONG height;
  } expected[] = {{wide, {0, 0, 800, 150}, 150}, {shifted, {0, 0, 800, 150}, 150}, {narrow, {10, 10, 110, 60}, 60}};
  for (size_t i = 0; i < 3; ++i) {
    const RECT rect = RectOf(expected[i].object);
    EXPECT_EQ(std::tie(rect.left, rect.top, rect.right, rect.bottom),
              std::tie(expected[i].rect.left, expected[i].rect.top, expected[i].rect.right, expected[i].rect.bottom))
        << i;
    // The page ends at the object's lower edge: 150 for the scaled ones and 60 for the narrow one,
    // whose top is at 10.
    EXPECT_EQ(pages[i]->height, expected[i].height) << i;
    // Pointers are compared here, so the page holds the very object passed in. That is why the
    // rectangles can be read from the originals.
    EXPECT_EQ(pages[i]->objects, CAnnotationArray{expected[i].object});
  }
  for (IAnnotation4Base* annotation : {wide, shifted, narrow}) annotation->Release();
}

TEST(DropContentImporterTest, DroppedFilesBecomeAttachmentsWithoutFolders) {
  struct CAttachments final : IAttachmentsController {
    int AddAttachments(const std::vector<CFilePath>& files, bool asLinks) override {
      for (const CFilePath& file : files) added.push_back(file.GetName());
      links = asLinks;
      return 0;
    }
    void AddAttachment(QString*, const CFilePath&, bool) override {}
    void AddWebLink(QString*, const QString&, const QString&) override {}
    HRESULT RemoveAttachment(const QString&) override { return S_OK; }
    void RecordUndo(int) override {}
    std::vector<QString> added;
    // Starts as true so that the check for false below proves that the call set it.
    bool links = true;
  } attachments;
  const std::string folder = testing_support::MakeTempFolder("attach");
  const std::string file = testing_support::WriteFile(folder + "/sheet.pdf", "pdf");
  // The list names a file and the folder holding it, both of which exist, so the folder has to be
  // told apart by what it is on disk.
  HGLOBAL block = CreateDropFilesBlock({QString::fromStdString(file), QString::fromStdString(folder)});
  CGlobalLock locked(block);
  ComRef object(new CScriptedDataObject);
  object->Offer(CF_HDROP, std::string(reinterpret_cast<const char*>(locked.Get()), locked.Size()));
  GlobalFree(block);
  EXPECT_EQ(DispatchFileList(&attachments, nullptr), E_INVALIDARG);
  ASSERT_EQ(DispatchFileList(&attachments, object.object), S_OK);
  // The exact list also shows that the refused call with a null object before it added nothing.
  EXPECT_EQ(attachments.added, std::vector<QString>{"sheet.pdf"});
  EXPECT_FALSE(attachments.links);
  ComRef empty(new CScriptedDataObject);
  // An object without a file list gives the error for a missing format, distinct from the one for
  // a null object.
  EXPECT_EQ(DispatchFileList(&attachments, empty.object), DV_E_FORMATETC);
}

}  // namespace
