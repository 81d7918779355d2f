// The program's own data objects: what they announce is what they render, the kept blocks and
// their release owner, the enumerator, the drop source, and the clipboard holder.
#include <gtest/gtest.h>

#include <QImage>

#include "annotations/annotation.h"
#include "annotations/font_info.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/text/text_annotation.h"
#include "core/files/file_system.h"
#include "core/win/dib.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/clipboard_formats.h"
#include "exchange/clipboard_holder.h"
#include "exchange/co_data_object.h"
#include "exchange/co_enum_format_etc.h"
#include "exchange/co_fake_file_hdrop_data_object.h"
#include "exchange/co_generic_drop_source.h"
#include "exchange/data_object_formats.h"
#include "exchange/gallery_item_drag_data.h"
#include "exchange/interfaces/drop_import.h"
#include "exchange/pagora_data_object.h"
#include "platform/com/stream.h"
#include "platform/ui/ole.h"
#include "platform/win/window_constants.h"
#include "tests/exchange/scripted_data_object.h"

namespace {

// Uses the program's data objects as a receiver would: builds a copy, lists what it offers,
// fetches the formats and reads them back. Pen and Text make the annotations, CopyOf turns them
// into one data object and drops their references, and ComRef gives up the object at the end of a
// scope. The clipboard tests share one clipboard and its holder, so each empties the clipboard
// before it ends. The page tests also look at the scratch files that belong to a copy.
IAnnotation4Base* Pen(float x) {
  IAnnotation4Base* pen = CreatePenAnnotation(nullptr);
  pen->SetPoints({{x, 20}, {30, 40}, {50, 60}});
  return pen;
}

IAnnotation4Base* Text(const QString& text) {
  return CreateTextAnnotation(text, CFontInfo(QStringLiteral("Arial"), 0, 20, false, false, false, 0), nullptr, 200, 50,
                              true);
}

// Copies of the objects' data object; the objects' own references are given up.
IDataObject* CopyOf(std::vector<IAnnotation4Base*> annotations) {
  IDataObject* object = nullptr;
  EXPECT_EQ(CreateDataObjectForAnnotations(annotations, &object), S_OK);
  // The copy has to stay complete once these references are gone; callers must not use the
  // annotations after this call.
  for (IAnnotation4Base* annotation : annotations) annotation->Release();
  return object;
}

// The lists are compared with their order. Strokes alone add the all-ink mark and a single text
// adds CF_UNICODETEXT before CF_TEXT; a text with a stroke gets neither, only the private format
// and the process id.
TEST(PagoraDataObjectTest, EveryAnnouncedFormatIsRendered) {
  const struct {
    const char* why;
    // A function rather than ready objects, since CopyOf consumes the references: each case makes
    // its own just before use.
    std::vector<IAnnotation4Base*> (*objects)();
    std::vector<UINT> expected;
  } cases[] = {
      {"strokes",
       [] {
         return std::vector<IAnnotation4Base*>{Pen(1), Pen(2)};
       },
       {GetPrivateClipboardFormat(), GetProcessIdClipboardFormat(), GetAllItemsAreInkFormat()}},
      {"one text",
       [] { return std::vector<IAnnotation4Base*>{Text(QStringLiteral("Grüße"))}; },
       {GetPrivateClipboardFormat(), GetProcessIdClipboardFormat(), CF_UNICODETEXT, CF_TEXT}},
      {"text and a stroke",
       [] {
         return std::vector<IAnnotation4Base*>{Text(QStringLiteral("x")), Pen(1)};
       },
       {GetPrivateClipboardFormat(), GetProcessIdClipboardFormat()}},
  };
  for (const auto& c : cases) {
    ComRef object(CopyOf(c.objects()));
    std::vector<UINT> announced;
    for (const FORMATETC& etc : OfferedFormats(object.object)) {
      announced.push_back(etc.cfFormat);
      EXPECT_EQ(object->QueryGetData(&etc), S_OK) << c.why << " " << etc.cfFormat;
      STGMEDIUM medium;
      EXPECT_EQ(object->GetData(&etc, &medium), S_OK) << c.why << " " << etc.cfFormat;
      ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(announced, c.expected) << c.why;
    // Formats the program knows but an annotation copy does not render must be refused by
    // QueryGetData, not only left out of the list.
    for (UINT unrendered : {UINT{CF_DIB}, UINT{CF_HDROP}, GetPreviewPngPathFormat(), GetPositionedGalleryItemFormat(),
                            GetRtfFormat(), GetInkSerializedFormat(), GetPrivatePageClipboardFormat()}) {
      FORMATETC etc;
      etc.cfFormat = static_cast<CLIPFORMAT>(unrendered);
      EXPECT_EQ(object->QueryGetData(&etc), DV_E_FORMATETC) << c.why << " " << unrendered;
    }
  }
}

TEST(PagoraDataObjectTest, PayloadsAreKeptAndReadAsOurOwn) {
  ComRef object(CopyOf({Pen(1), Text(QStringLiteral("Grüße"))}));
  std::string svg;
  ASSERT_TRUE(GetDataObjectText(object.object, GetPrivateClipboardFormat(), &svg));
  // Searching backwards from position 0 tests only the beginning, and 6 is the length of the
  // closing tag: the payload is a bare element without an XML declaration.
  EXPECT_EQ(svg.rfind("<svg>", 0), 0u) << svg;
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
  EXPECT_EQ(svg.find("<?xml"), std::string::npos);
  bool isPrivate = false;
  EXPECT_EQ(ClassifyDataObject(object.object, &isPrivate, 0), DROPKIND_OBJECTS);
  EXPECT_TRUE(isPrivate);

  // The same kept block twice; the receiver's release gives back the object's reference only.
  FORMATETC etc;
  etc.cfFormat = static_cast<CLIPFORMAT>(GetPrivateClipboardFormat());
  STGMEDIUM first, second;
  ASSERT_EQ(object->GetData(&etc, &first), S_OK);
  ASSERT_EQ(object->GetData(&etc, &second), S_OK);
  EXPECT_EQ(first.hGlobal, second.hGlobal);
  EXPECT_EQ(first.pUnkForRelease, object.object);
  ReleaseStgMedium(&first);
  ReleaseStgMedium(&second);
  // What remains is the ComRef's own reference: the two reads raised the count from 1 to 3 and the
  // two releases brought it back.
  EXPECT_EQ(static_cast<CPagoraDataObject*>(object.object)->RefCount(), 1u);
  ASSERT_TRUE(GetDataObjectText(object.object, GetPrivateClipboardFormat(), &svg));  // the block is still there

  // Exactly global memory for GetData; any mask that holds it for QueryGetData.
  etc.tymed = TYMED_HGLOBAL | TYMED_ISTREAM;
  EXPECT_EQ(object->QueryGetData(&etc), S_OK);
  EXPECT_EQ(object->GetData(&etc, &first), DV_E_TYMED);
  // A refused read leaves no release owner in the medium, so releasing it anyway cannot drop a
  // reference that was never given.
  EXPECT_EQ(first.pUnkForRelease, nullptr);
  etc.tymed = TYMED_HGLOBAL;
  // The medium is right again, so only the index can be the reason for the refusal.
  etc.lindex = 3;
  EXPECT_EQ(object->QueryGetData(&etc), DV_E_LINDEX);
}

TEST(PagoraDataObjectTest, APageIsItsPayloadAPictureAndAFileThatOutliveThePage) {
  CPagoraDocument document{QStringLiteral("Untitled"), nullptr, QString(), QString()};
  ASSERT_EQ(document.InitializeNew(), S_OK);
  const QString page = document.GetPageListController()->AddPage(1);
  CNotePageModel* model = document.GetNotePageListModel()->GetNotePageModel(page);
  IAnnotation4Base* pen = Pen(1);
  model->InsertAnnotationId(model->RegisterAnnotation(pen), -1);
  pen->Release();
  // A taller page than 800 by 600 still gives other programs an 800 by 600 picture.
  model->SetMinimumHeight(688);
  // A COLORREF has red in its lowest byte, so this is pure red; in the picture's pixels, where red
  // is the high byte, it reads 0xFF0000.
  model->SetBackgroundColor(0x0000FF);
  ComRef<IDataObject> object(nullptr);
  ASSERT_EQ(CreateDataObjectForPages(model, &object.object), S_OK);
  // A cut page goes while its copy waits: the copy needs nothing of it any more.
  document.GetPageListController()->DeletePage(page);

  std::vector<UINT> announced;
  for (const FORMATETC& etc : OfferedFormats(object.object)) {
    announced.push_back(etc.cfFormat);
    STGMEDIUM medium;
    EXPECT_EQ(object->GetData(&etc, &medium), S_OK) << etc.cfFormat;
    ReleaseStgMedium(&medium);
  }
  const std::vector<UINT> expected{GetPrivatePageClipboardFormat(), GetPreviewPngPathFormat(),
                                   GetProcessIdClipboardFormat(), CF_DIB, CF_HDROP};
  EXPECT_EQ(announced, expected);
  std::string svg;
  ASSERT_TRUE(GetDataObjectText(object.object, GetPrivatePageClipboardFormat(), &svg));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  // The picture and the file are for other programs: our own readers take it as a page, never
  // as a picture or a file of objects.
  EXPECT_EQ(FindFirstImportableFormat(object.object), 0u);
  bool isPrivate = false;
  EXPECT_EQ(ClassifyDataObject(object.object, &isPrivate, 0), DROPKIND_PAGES);
  EXPECT_TRUE(isPrivate);

  HGLOBAL dib = GetDibFromDataObject(object.object);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(GetGlobalDIBSize(dib).cx, 800);
  EXPECT_EQ(GetGlobalDIBSize(dib).cy, 600);
  GlobalFree(dib);
  // The page fills the height, centred between white margins: 698 of the 800 pixels are page.
  const QImage picture(GetPreviewPngPath(object.object));
  ASSERT_EQ(picture.size(), QSize(800, 600));
  // Scaling 688 rows to 600 makes the 800 columns about 698, which leaves 51 white ones on each
  // side. Columns 10 and 790 lie in the margins and column 60 just inside the page; row 590 shows
  // that the colour reaches down close to the lower edge.
  EXPECT_EQ(picture.pixel(10, 300) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(picture.pixel(790, 300) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(picture.pixel(400, 300) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture.pixel(60, 590) & 0xFFFFFF, 0xFF0000u);
  std::vector<QString> files;
  ASSERT_EQ(GetDroppedFiles(object.object, &files), S_OK);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].endsWith(".galleryitem")) << files[0].toStdString();
  EXPECT_TRUE(FileExists(CFilePath(files[0])));
  // The path is read before the release, because afterwards there is no object left to ask.
  const CFilePath preview(GetPreviewPngPath(object.object));
  EXPECT_TRUE(FileExists(preview));
  // The files go with the copy.
  object->Release();
  // Cleared after the release by hand, so that the ComRef does not release the object a second
  // time.
  object.object = nullptr;
  EXPECT_FALSE(FileExists(CFilePath(files[0])));
  EXPECT_FALSE(FileExists(preview));
}

// The page's file names the item the gallery makes of it: after the name it is given, without
// the characters file names may not hold, or "pagora" when that leaves nothing.
TEST(PagoraDataObjectTest, APagesFileIsNamedAfterItsItemName) {
  CPagoraDocument document{QStringLiteral("Untitled"), nullptr, QString(), QString()};
  ASSERT_EQ(document.InitializeNew(), S_OK);
  const QString page = document.GetPageListController()->AddPage(1);
  CNotePageModel* model = document.GetNotePageListModel()->GetNotePageModel(page);
  // Forbidden characters are removed, not replaced: "a/b:c?" loses three and leaves "abc", while
  // "<>" loses both and ends up like the empty name.
  const struct {
    const char* name;
    const char* base;
  } cases[] = {
      {"Fractions", "Fractions"}, {"lesson 2", "lesson 2"}, {"a/b:c?", "abc"}, {"", "pagora"}, {"<>", "pagora"}};
  for (const auto& c : cases) {
    ComRef<IDataObject> object(nullptr);
    ASSERT_EQ(CreateDataObjectForPages(model, &object.object, QString::fromUtf8(c.name)), S_OK);
    std::vector<QString> files;
    ASSERT_EQ(GetDroppedFiles(object.object, &files), S_OK);
    ASSERT_EQ(files.size(), 1u);
    const QString title = CFilePath(files[0]).GetTitle();
    // The temporary root may already hold the name: then "(n)" follows it.
    EXPECT_TRUE(title == QString::fromUtf8(c.base) || title.startsWith(QString::fromUtf8(c.base) + "("))
        << c.name << " -> " << title.toStdString();
  }
}

TEST(CoDataObjectTest, OwnedBlocksAndStreams) {
  ComRef object(new CoDataObject);
  // Six bytes take in the closing zero of "hello"; the text read back further down stops before
  // it.
  HGLOBAL text = CopyBytesToGlobal("hello", 6);
  // Once added, the block belongs to the object, so the test never frees it; the same goes for the
  // stream below.
  ASSERT_EQ(object->AddFormat(CF_TEXT, TYMED_HGLOBAL, text), S_OK);
  IStream* stream = nullptr;
  CreateStreamOnHGlobal(CopyBytesToGlobal("png!", 4), TRUE, &stream);
  ASSERT_EQ(object->AddFormat(static_cast<CLIPFORMAT>(GetPngClipboardFormat()), TYMED_ISTREAM, stream), S_OK);

  FORMATETC etc;
  etc.cfFormat = CF_TEXT;
  STGMEDIUM medium;
  ASSERT_EQ(object->GetData(&etc, &medium), S_OK);
  // The very handle that was added comes back, not a copy, so a receiver must neither change nor
  // free it.
  EXPECT_EQ(medium.hGlobal, text);
  EXPECT_EQ(medium.pUnkForRelease, object.object);
  ReleaseStgMedium(&medium);  // releases the object, never the block
  std::string read;
  ASSERT_TRUE(GetDataObjectText(object.object, CF_TEXT, &read));
  EXPECT_EQ(read, "hello");

  etc.cfFormat = static_cast<CLIPFORMAT>(GetPngClipboardFormat());
  // The request still asks for global memory while this format is stored as a stream: nothing is
  // converted.
  EXPECT_EQ(object->GetData(&etc, &medium), DV_E_TYMED);
  etc.tymed = TYMED_ISTREAM;
  for (int pass = 0; pass < 2; ++pass) {  // each reader starts at the beginning
    ASSERT_EQ(object->GetData(&etc, &medium), S_OK);
    // The buffer is larger than the content, so the count shows where the stream ends. The first
    // pass reads up to byte 4; a second reader that began there would get nothing.
    char bytes[8] = {};
    ULONG got = 0;
    medium.pstm->Read(bytes, sizeof bytes, &got);
    EXPECT_EQ(std::string(bytes, got), "png!");
    ReleaseStgMedium(&medium);
  }
  // Format and medium match, so the aspect alone causes the refusal; it is put back before the
  // format is tested.
  etc.dwAspect = 2;
  EXPECT_EQ(object->GetData(&etc, &medium), DV_E_DVASPECT);
  etc.dwAspect = DVASPECT_CONTENT;
  etc.cfFormat = CF_DIB;
  EXPECT_EQ(object->QueryGetData(&etc), DV_E_FORMATETC);
}

TEST(CoEnumFormatEtcTest, NextSkipResetAndClone) {
  ComRef<IEnumFORMATETC> formats(new CoEnumFormatEtc({{CF_TEXT, TYMED_HGLOBAL}, {CF_DIB, TYMED_HGLOBAL}}));
  FORMATETC got[3];
  ULONG fetched = 9;
  EXPECT_EQ(formats->Next(1, got, &fetched), S_OK);
  EXPECT_EQ(got[0].cfFormat, CF_TEXT);
  EXPECT_EQ(got[0].lindex, -1);
  IEnumFORMATETC* copy = nullptr;
  ASSERT_EQ(formats->Clone(&copy), S_OK);
  ComRef<IEnumFORMATETC> clone(copy);
  // Only one format is left to skip, so the answer is S_FALSE and the next fetch delivers 0.
  EXPECT_EQ(formats->Skip(5), S_FALSE);  // stops at the end
  EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  // Three are asked for and one is left: it is delivered with a count of 1, and S_FALSE tells that
  // the request was not filled.
  EXPECT_EQ(clone->Next(3, got, &fetched), S_FALSE);  // the clone kept its own position
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].cfFormat, CF_DIB);
  formats->Reset();
  EXPECT_EQ(formats->Next(2, got, nullptr), S_OK);
  EXPECT_EQ(formats->Clone(nullptr), E_POINTER);
}

TEST(DropSourceTest, EscapeCancelsAndTheButtonDecides) {
  IDropSource* made = nullptr;
  ASSERT_EQ(CreateGenericDropSource(&made), S_OK);
  ComRef source(made);
  // Escape wins even while the left button is down. Otherwise the drag goes on as long as
  // MK_LBUTTON is among the keys: MK_CONTROL beside it changes nothing, and MK_RBUTTON alone
  // counts as a release.
  const struct {
    BOOL escape;
    DWORD keys;
    HRESULT answer;
  } cases[] = {{TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
               {FALSE, MK_LBUTTON | MK_CONTROL, S_OK},
               {FALSE, 0, DRAGDROP_S_DROP},
               {FALSE, MK_RBUTTON, DRAGDROP_S_DROP}};
  for (const auto& c : cases) EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.answer) << c.keys;
  EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  void* other = nullptr;
  EXPECT_EQ(source->QueryInterface(IDataObject::kIID, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

TEST(ClipboardHolderTest, FileListsAndTheHolderLetGoWhenAnotherTakesTheClipboard) {
  IDataObject* made = nullptr;
  ASSERT_EQ(CreateFakeFileHDropDataObject(&made, {QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/ü.png")}), S_OK);
  std::vector<QString> paths;
  ASSERT_EQ(GetDroppedFiles(made, &paths), S_OK);
  EXPECT_EQ(paths, (std::vector<QString>{"/tmp/a b.txt", "/tmp/ü.png"}));
  FORMATETC etc;
  etc.cfFormat = CF_TEXT;
  EXPECT_EQ(made->QueryGetData(&etc), DV_E_FORMATETC);

  ASSERT_EQ(SetClipboardDataObject(made), S_OK);
  made->Release();  // the clipboard and the holder keep it
  // The test's own reference is gone, so the pointer is good only while the clipboard or the
  // holder keeps the object; it is not used once another owner comes.
  EXPECT_EQ(ClipboardHolder(), made);
  ComRef<IDataObject> other(new CoDataObject);
  OleSetClipboard(other.object);  // another owner: ours goes
  EXPECT_EQ(ClipboardHolder(), nullptr);
  RenderClipboardOnExit(nullptr);  // nothing held: nothing happens
  // Empties the clipboard, so that the next test does not start with this one's object.
  OleSetClipboard(nullptr);
}

TEST(ClipboardHolderTest, RenderingOnExitKeepsTextAndDropsPrivateContent) {
  const struct {
    const char* why;
    std::vector<IAnnotation4Base*> (*objects)();
    QString text;
  } cases[] = {
      {"strokes", [] { return std::vector<IAnnotation4Base*>{Pen(1)}; }, QString()},
      {"one text", [] { return std::vector<IAnnotation4Base*>{Text(QStringLiteral("Grüße 日本"))}; },
       QStringLiteral("Grüße 日本")},
  };
  for (const auto& c : cases) {
    IDataObject* object = CopyOf(c.objects());
    ASSERT_EQ(SetClipboardDataObject(object), S_OK);
    object->Release();
    // After this the clipboard has to do without the program's object: the text must survive the
    // holder's end, while the private format must be gone.
    RenderClipboardOnExit(nullptr);
    EXPECT_EQ(ClipboardHolder(), nullptr) << c.why;
    IDataObject* read = nullptr;
    ASSERT_EQ(OleGetClipboard(&read), S_OK);
    ComRef clipboard(read);
    EXPECT_FALSE(IsFormatOffered(read, GetPrivateClipboardFormat())) << c.why;
    // A null and an empty QString compare equal, so the strokes case only asks that no text is
    // left.
    EXPECT_EQ(GetRichTextFromDataObject(CF_UNICODETEXT, read), c.text) << c.why;
    OleSetClipboard(nullptr);
  }
}

// The gallery's items leave as their files, marked as this process's own: the page's
// classification takes them as its own content (of the single file's kind), and a plain drop of
// the same files from elsewhere stays foreign.
TEST(GalleryItemDragDataTest, FilesMarkedAsOurOwnForThePage) {
  // The test does not create this file, so its kind has to be told without reading it.
  const std::vector<QString> paths{QStringLiteral("/tmp/items/sky.png")};
  IDataObject* made = nullptr;
  ASSERT_EQ(CreateGalleryItemDragData(&made, paths), S_OK);
  ComRef data(made);
  std::vector<QString> offered;
  ASSERT_EQ(GetDroppedFiles(data.object, &offered), S_OK);
  EXPECT_EQ(offered, paths);
  EXPECT_TRUE(IsFromThisProcess(data.object));
  const auto classify = ClipboardDropImportCalls().classify;
  bool own = false;
  EXPECT_EQ(classify(data.object, &own, 0), DROPKIND_IMAGE);
  EXPECT_TRUE(own);

  ComRef plain(new CoDataObject);
  // The same path without the process mark, so a difference in the answer can only come from the
  // mark.
  ASSERT_EQ(plain->AddFormat(CF_HDROP, TYMED_HGLOBAL, CreateDropFilesBlock(paths)), S_OK);
  // The flag is still true from the first call, so the classification has to write false itself.
  EXPECT_EQ(classify(plain.object, &own, 0), DROPKIND_IMAGE);
  EXPECT_FALSE(own);

  // The ComRef has its own copy of the earlier pointer, so this one may be overwritten; an empty
  // list must set it to null, not leave the old object in it.
  EXPECT_EQ(CreateGalleryItemDragData(&made, {}), E_INVALIDARG);
  EXPECT_EQ(made, nullptr);
}

}  // namespace
