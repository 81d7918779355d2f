// The legacy XML document's frame, byte for byte, and how a failure inside it ends the write.
#include "document/legacy_xml_writer.h"

#include <gtest/gtest.h>

#include "core/xml/xml_writer.h"
#include "support/environment.h"

namespace {

constexpr char kDeclaration[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
// Only the opening of the root. The expected text further down adds the pages, the file list and
// the closing tag.
constexpr char kRoot[] =
    R"(<vqk xmlns="http://www.kavratech.example/XMLPagora" xmlns:svg="http://www.w3.org/2000/svg")"
    R"( xmlns:xlink="http://www.w3.org/1999/xlink"><FileSource>KAVRA Pagora Windows Version BUILD_NUMBER</FileSource>)";

// A page writer that writes one empty page root per call and notes the mode.
CLegacyXmlContent TwoPages(int* seenMode) {
  // The callback keeps the pointer to seenMode, so that variable must outlive the returned
  // content.
  CLegacyXmlContent content;
  content.writePages = [seenMode](IKAVRAXMLWriter* writer, int mode) {
    *seenMode = mode;
    for (int i = 0; i < 2; ++i) {
      writer->StartElement("svg");
      writer->WriteIntAttribute("width", 800);
      // Nothing is written between start and end, so the element comes out in its short form, <svg
      // width="800"/>.
      writer->EndElement("svg");
    }
    return S_OK;
  };
  return content;
}

TEST(LegacyXmlWriter, WritesTheFrameByteForByte) {
  int mode = 0;
  CLegacyXmlContent content = TwoPages(&mode);
  const std::string pages = R"(<Whiteboard><svg width="800"/><svg width="800"/></Whiteboard>)";
  struct Case {
    const char* what;
    int mode;
    bool attachments;
    std::string files;
  };
  const Case cases[] = {
      {"no attachments: an empty list", 1, false, "<files/>"},
      {"the attachment list as the controller writes it", 2, true, R"(<files><file name="a.doc"/></files>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The content is shared by the cases, so a callback from an earlier one has to be cleared.
    content.writeAttachments = nullptr;
    if (c.attachments) {
      // The callback writes the files element itself; only when there is none does the writer put
      // in <files/>.
      content.writeAttachments = [](IKAVRAXMLWriter* writer, int) {
        writer->StartElement("files");
        writer->StartElement("file");
        writer->WriteAttribute("name", "a.doc");
        writer->EndElement("file");
        return writer->EndElement("files");
      };
    }
    const std::string path = testing_support::MakeTempFolder("vqk") + "/lesson.vqk";
    ASSERT_EQ(WriteLegacyXmlFile(CFilePath(QString::fromStdString(path)), c.mode, content), S_OK);
    EXPECT_EQ(testing_support::ReadFile(path), kDeclaration + std::string(kRoot) + pages + c.files + "</vqk>");
    // The mode must reach the page callback unchanged.
    EXPECT_EQ(mode, c.mode);
  }
}

TEST(LegacyXmlWriter, TheFirstFailureEndsTheWrite) {
  CLegacyXmlContent content;
  bool attachmentsAsked = false;
  content.writePages = [](IKAVRAXMLWriter*, int) { return E_OUTOFMEMORY; };
  content.writeAttachments = [&](IKAVRAXMLWriter*, int) {
    attachmentsAsked = true;
    return S_OK;
  };
  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  EXPECT_EQ(WriteLegacyXml(writer, 1, content), E_OUTOFMEMORY);
  // Pages come before attachments, so a failure there means the attachment callback is never
  // called.
  EXPECT_FALSE(attachmentsAsked);
  // The result is E_FAIL and not the E_OUTOFMEMORY of the page callback: the file that cannot be
  // created decides before that code could be returned.
  EXPECT_EQ(WriteLegacyXmlFile(CFilePath(u"/nonexistent-folder/x.vqk"), 1, content), E_FAIL);
}

}  // namespace
