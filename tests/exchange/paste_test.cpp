// Paste: the program's own copy read back as the same objects, every other format pasted into
// files, and clipboard text made into a text object.
#include <gtest/gtest.h>

#include <QFile>

#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/ink/annotation_pen.h"
#include "annotations/text/text_annotation.h"
#include "core/files/path.h"
#include "core/xml/xml_reader.h"
#include "exchange/clipboard_adapter_in.h"
#include "exchange/clipboard_formats.h"
#include "exchange/clipboard_holder.h"
#include "exchange/data_object_formats.h"
#include "exchange/pagora_data_object.h"
#include "platform/ui/ole.h"
#include "tests/exchange/scripted_data_object.h"
#include "tests/support/environment.h"

namespace {

// The tests compare objects by this text, so two objects count as the same when they write the
// same SVG.
std::string SvgOf(IAnnotation4Base* annotation) {
  std::string text;
  WriteAnnotationToSvgString(annotation, &text, SVGMODE_DOCUMENT);
  return text;
}

// The caller owns a reference to each object and must release it. The umlaut and the sharp s make
// the text show any encoding loss on the way through the clipboard.
std::vector<IAnnotation4Base*> SomeObjects() {
  IAnnotation4Base* first = CreatePenAnnotation(nullptr);
  first->SetPoints({{1, 20}, {30, 40}, {50, 60}});
  IAnnotation4Base* second = CreatePenAnnotation(nullptr);
  second->SetPoints({{100, 120}, {130, 140}});
  IAnnotation4Base* text =
      CreateTextAnnotation(QStringLiteral("Grüße"), CFontInfo(QStringLiteral("Arial"), 0, 20, false, false, false, 0),
                           nullptr, 200, 50, true);
  return {first, second, text};
}

TEST(PasteTest, ACopyInOneDocumentPastesAsTheSameObjects) {
  std::vector<IAnnotation4Base*> copied = SomeObjects();
  // What the objects read back as, from a page of another document (a text's fitted scale is
  // settled on its first reading).
  std::vector<std::string> expected;
  for (IAnnotation4Base* annotation : copied) {
    IAnnotation4Base* read = CloneAnnotation(annotation, nullptr);
    expected.push_back(SvgOf(read));
    read->Release();
  }
  IDataObject* copy = nullptr;
  ASSERT_EQ(CreateDataObjectForAnnotations(copied, &copy), S_OK);
  ASSERT_EQ(SetClipboardDataObject(copy), S_OK);
  // The clipboard holds its own reference, so the copy outlives this release.
  copy->Release();
  // The page goes on changing after the copy; the copy does not.
  copied[0]->Offset(500, 500);
  for (IAnnotation4Base* annotation : copied) annotation->Release();

  IDataObject* clipboard = nullptr;
  ASSERT_EQ(OleGetClipboard(&clipboard), S_OK);
  CClipboardAdapterIn adapter(clipboard);
  // The adapter goes on being used after this release, so it has to hold a reference of its own.
  clipboard->Release();
  EXPECT_TRUE(adapter.HasPrivateContent());
  EXPECT_TRUE(adapter.HasPrivateObjects());
  EXPECT_FALSE(adapter.HasPrivatePage());
  EXPECT_FALSE(adapter.HasPositionedGalleryItem());
  std::string text;
  ASSERT_EQ(adapter.GetPrivateText(&text), S_OK);
  TiXmlDocument document;
  ASSERT_EQ(ParseXmlString(document, text), S_OK);
  CAnnotationArray pasted;
  // Reads the objects without a page, as the expected clones were made, so both sides are produced
  // under the same conditions.
  ReadAnnotationElement(pasted, GetXmlRootElement(&document), nullptr);
  ASSERT_EQ(pasted.size(), expected.size());
  for (size_t i = 0; i < pasted.size(); ++i) {
    // The order is compared too, since entry i must match the object copied at i.
    EXPECT_EQ(SvgOf(pasted[i]), expected[i]) << i;
    pasted[i]->Release();
  }
  // Its own objects are pasted through a file list, which the copy does not offer.
  std::vector<QString> paths;
  EXPECT_EQ(adapter.Paste(CFolderPath(QString::fromStdString(testing_support::MakeTempFolder())), &paths), S_OK);
  EXPECT_TRUE(paths.empty());
  EXPECT_EQ(adapter.GetPrivatePageText(&text), DV_E_FORMATETC);
  // The adapter lets go of the data object before the clipboard is emptied, which keeps this copy
  // from showing up in later tests.
  adapter.ReleaseDataObject();
  OleSetClipboard(nullptr);
}

TEST(PasteTest, ForeignFormatsArePastedAsFilesInTheFolder) {
  const QString folder = QString::fromStdString(testing_support::MakeTempFolder("paste"));
  // The file lies in a different folder from the paste target, so finding it there later proves it
  // was copied.
  const std::string dropped =
      testing_support::WriteFile(testing_support::MakeTempFolder() + "/a picture.gif", "GIF89a");
  HGLOBAL drop = CreateDropFilesBlock({QString::fromStdString(dropped)});
  std::string dropBytes;
  {
    CGlobalLock locked(drop);
    // The block is taken over as plain bytes, because the scripted object offers its formats as
    // strings. The inner scope unlocks the memory before it is freed.
    dropBytes.assign(reinterpret_cast<const char*>(locked.Get()), locked.Size());
  }
  GlobalFree(drop);
  const struct {
    const char* why;
    // A function and not a value, so that registered formats are looked up when the case runs; the
    // captureless lambdas wrap the fixed ones in the same type.
    UINT (*format)();
    std::string bytes;
    DWORD media;
    std::vector<QString> files;
    // The cases share one folder and depend on their order: the second PNG finds the first name
    // taken and becomes MSOfficePNG(1).png. The link's file name is its address without the colon,
    // slashes, question mark and bar. Ink fails and the unread picture format succeeds, but
    // neither yields a path.
    HRESULT result;
  } cases[] = {
      {"a URL", GetUrlClipboardFormat, "http://example.org/a?b=c|d", TYMED_HGLOBAL, {"httpexample.orgab=cd.url"}, S_OK},
      {"a PNG stream", GetPngClipboardFormat, "\x89PNG....", TYMED_ISTREAM, {"MSOfficePNG.png"}, S_OK},
      {"the same PNG again", GetPngClipboardFormat, "\x89PNG....", TYMED_ISTREAM, {"MSOfficePNG(1).png"}, S_OK},
      {"a file list", [] { return UINT{CF_HDROP}; }, dropBytes, TYMED_HGLOBAL, {"a picture.gif"}, S_OK},
      {"plain text", [] { return UINT{CF_TEXT}; }, "hello", TYMED_HGLOBAL, {"text.galleryitem"}, S_OK},
      {"ink", GetInkSerializedFormat, "isf", TYMED_ISTREAM, {}, REGDB_E_CLASSNOTREG},
      {"a picture format never read", GetJfifClipboardFormat, "jfif", TYMED_HGLOBAL, {}, S_OK},
  };
  for (const auto& c : cases) {
    ComRef object(new CScriptedDataObject);
    object->Offer(c.format(), c.bytes, c.media);
    CClipboardAdapterIn adapter(object.object);
    std::vector<QString> paths;
    EXPECT_EQ(adapter.Paste(CFolderPath(folder), &paths), c.result) << c.why;
    // Stops the test on a wrong count, because the loop below indexes both lists together.
    ASSERT_EQ(paths.size(), c.files.size()) << c.why;
    for (size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(paths[i], folder + u'/' + c.files[i]) << c.why;
      EXPECT_TRUE(QFile::exists(paths[i])) << c.why;
    }
  }
  // Names alone would not show damaged content, so one file that came from a stream and one from
  // the file list are read back.
  EXPECT_EQ(testing_support::ReadFile((folder + "/MSOfficePNG.png").toStdString()), "\x89PNG....");
  EXPECT_EQ(testing_support::ReadFile((folder + "/a picture.gif").toStdString()), "GIF89a");
}

TEST(PasteTest, TheFirstImportableFormatInTheSourcesOrderWins) {
  const QString folder = QString::fromStdString(testing_support::MakeTempFolder("order"));
  ComRef object(new CScriptedDataObject);
  object->Offer(GetRtfFormat(), "{\\rtf1 Hello}");
  object->Offer(CF_TEXT, "Hello");
  // Offered last and still chosen: taking the plain text before it would have produced a
  // .galleryitem file instead.
  object->Offer(GetUrlClipboardFormat(), "http://example.org/");
  CClipboardAdapterIn adapter(object.object);
  std::vector<QString> paths;
  ASSERT_EQ(adapter.Paste(CFolderPath(folder), &paths), S_OK);
  // A link offered beside the text is taken as a link.
  EXPECT_EQ(paths, std::vector<QString>{folder + "/httpexample.org.url"});
}

TEST(PasteConversionTest, TextBecomesATextObjectAndAnAddressALink) {
  const struct {
    const char* why;
    // Zero marks the rich text case, which is offered under the registered RTF format together
    // with plain text.
    UINT format;
    // A std::string, so that the wide text can hold zero bytes; its length of 6 is given
    // explicitly, since the literal would otherwise end at the first zero.
    std::string bytes;
    HRESULT result;
    // Null means that no object is expected, and the remaining checks are skipped.
    const char* plain;
    // The link is set only when the whole text is an address; one more word after it leaves the
    // link empty.
    const char* link;
  } cases[] = {
      {"plain text", CF_TEXT, "caf\xE9 au lait", S_OK, "café au lait", ""},
      {"an address alone", CF_TEXT, "https://example.org/x", S_OK, "https://example.org/x", "https://example.org/x"},
      {"an address and a word", CF_TEXT, "https://example.org/x more", S_OK, "https://example.org/x more", ""},
      {"rich text", 0, "{\\rtf1 Hello \\b World\\b0}", S_OK, "Hello World", ""},
      {"wide text without CF_TEXT", CF_UNICODETEXT, std::string("h\0i\0\0\0", 6), E_INVALIDARG, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    ComRef object(new CScriptedDataObject);
    if (c.format) {
      object->Offer(c.format, c.bytes);
    } else {
      object->Offer(GetRtfFormat(), c.bytes);
      object->Offer(CF_TEXT, "Hello World");
    }
    IAnnotation4Base* text = nullptr;
    EXPECT_EQ(CreateTextAnnotationFromDataObject(nullptr, object.object, &text), c.result) << c.why;
    if (!c.plain) {
      // A failed call must leave the pointer null, so that a caller does not release something it
      // never received.
      EXPECT_EQ(text, nullptr);
      continue;
    }
    ASSERT_TRUE(text) << c.why;
    EXPECT_EQ(text->GetKind(), ANNKIND_TEXT) << c.why;
    CStringProp plain(ANNPROP_PLAIN_TEXT);
    text->GetProperty(plain);
    // Trimmed, so white space around the object's text does not count as a difference.
    EXPECT_EQ(plain.Value().trimmed(), QString::fromUtf8(c.plain)) << c.why;
    CStringProp link(ANNPROP_LINK);
    text->GetProperty(link);
    EXPECT_EQ(link.Value(), QString::fromUtf8(c.link)) << c.why;
    text->Release();
  }
  POINT pixels{};
  // HIMETRIC units are hundredths of a millimetre, so 2540 is one inch and gives 96 pixels at 96
  // dpi, and 5080 gives 192.
  HimetricToPixels({2540, 5080}, &pixels);
  EXPECT_EQ(pixels.x, 96);
  EXPECT_EQ(pixels.y, 192);
}

}  // namespace
