/*
 * Exercises the in-process automation layer from the bottom up: arrays of values, finding a class
 * by its program name, calls through dispatch objects, and RTF split into runs. The server tests
 * build a CPresentationServer, reach its objects through COleDispatchDriver by member number, and
 * then look at what the server recorded. Installing the program names and registering the class
 * are separate steps, and creation by name needs both. The RTF test stands apart and needs no
 * server.
 */
#include "platform/office/presentation_server.h"

#include <gtest/gtest.h>

#include "platform/com/ole_dispatch_driver.h"
#include "platform/office/rtf_runs.h"

namespace {

using platform::office::CPresentationServer;

TEST(SafeArray, ElementsKeepTheirPlacesAndBstrsAreCopied) {
  const SAFEARRAYBOUND bounds[2] = {{3, 0}, {2, 0}};
  SAFEARRAY* points = SafeArrayCreate(VT_R4, 2, bounds);
  for (LONG i = 0; i < 3; ++i) {
    // Each value encodes its own indices, so a swapped row and column would show: {2, 1} must read
    // back as 2 * 10 + 1 = 21.
    for (LONG j = 0; j < 2; ++j) {
      const LONG at[2] = {i, j};
      const float value = static_cast<float>(i * 10 + j);
      ASSERT_EQ(SafeArrayPutElement(points, at, &value), S_OK);
    }
  }
  const LONG at[2] = {2, 1};
  float read = 0;
  ASSERT_EQ(SafeArrayGetElement(points, at, &read), S_OK);
  EXPECT_EQ(read, 21.0f);
  // The first dimension has 3 elements from 0, so its last valid index is 2 and 3 is just outside.
  const LONG outside[2] = {3, 0};
  EXPECT_EQ(SafeArrayGetElement(points, outside, &read), DISP_E_BADINDEX);
  SafeArrayDestroy(points);

  const SAFEARRAYBOUND one{1, 0};
  SAFEARRAY* names = SafeArrayCreate(VT_BSTR, 1, &one);
  const LONG first = 0;
  // For VT_BSTR the text pointer itself is passed, not its address as with the float above.
  // Reading goes the other way: it takes the address of a BSTR and hands out a copy the caller
  // frees.
  ASSERT_EQ(SafeArrayPutElement(names, &first, u"Oval 1"), S_OK);
  VARIANT holder;
  holder.vt = VT_ARRAY | VT_BSTR;
  holder.parray = names;
  COleVariant copy(holder);
  VariantClear(&holder);  // the copy owns its own texts
  BSTR name = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &first, &name), S_OK);
  EXPECT_EQ(QString::fromUtf16(name), u"Oval 1");
  SysFreeString(name);
}

TEST(PresentationServer, ProgIdsCountOnlyWhileInstalledAndTheClassOnlyWhileServed) {
  const std::vector<QString> ids{QStringLiteral("PowerPoint.Application.9")};
  COleDispatchDriver app;
  HRESULT hr = S_OK;
  EXPECT_FALSE(app.CreateDispatch(ids[0], &hr));
  EXPECT_EQ(hr, CO_E_CLASSSTRING);

  ASSERT_TRUE(CPresentationServer::Install(ids));
  {
    EXPECT_FALSE(app.CreateDispatch(ids[0], &hr));
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    CPresentationServer server(nullptr);
    ASSERT_EQ(server.RegisterClass(), S_OK);
    EXPECT_TRUE(app.CreateDispatch(ids[0]));
    EXPECT_EQ(server.Applications().size(), 1u);
    // The driver outlives the server's block, so its object is let go while the server still
    // exists.
    app.ReleaseDispatch();
  }
  EXPECT_FALSE(app.CreateDispatch(ids[0], &hr));
  CPresentationServer::Uninstall(ids);
  EXPECT_FALSE(app.CreateDispatch(ids[0], &hr));
  EXPECT_EQ(hr, CO_E_CLASSSTRING);
}

TEST(PresentationServer, CallsNeedTheTypesOfTheTableAndErrorsRaiseAutomationErrors) {
  CPresentationServer server(nullptr);
  COleDispatchDriver app(platform::office::CreateApplicationObject(server, server.NewApplication()));
  COleDispatchDriver list(app.GetProperty(2001, VT_DISPATCH).TakeDispatch());

  try {
    list.InvokeHelper(2003, DISPATCH_METHOD, VT_DISPATCH, {COleVariant(1.0f)});
    FAIL() << "a float where a 32-bit integer belongs was taken";
  } catch (const COleDispatchException&) {
    FAIL() << "a type mismatch is no automation error";
  } catch (const COleException& e) {
    EXPECT_EQ(e.m_sc, DISP_E_TYPEMISMATCH);
  }
  try {
    list.InvokeHelper(2004, DISPATCH_METHOD, VT_DISPATCH,
                      {COleVariant(QStringLiteral("/nonexistent/a.ppt")), COleVariant(LONG{0}), COleVariant(LONG{-1}),
                       COleVariant(LONG{-1})});
    FAIL() << "a missing file was opened";
  } catch (const COleDispatchException& e) {
    EXPECT_EQ(e.m_strSource, u"Presentation server");
    EXPECT_TRUE(e.m_strDescription.contains(u"/nonexistent/a.ppt"));
  }
  // Stops the test before back() could be called on an empty list.
  ASSERT_GE(server.Calls().size(), 2u);
  EXPECT_EQ(server.Calls().back().role, u"PptPresentationList");
  EXPECT_EQ(server.Calls().back().arguments.first(), u"BSTR /nonexistent/a.ppt");
}

TEST(RtfRuns, TextAndFontSizesSurviveTheHeaderAndEscapes) {
  // RTF gives font sizes in half points, so \fs16 is 8 and \fs40 is 20; text without \fs gets 12.
  // The last case lacks its closing brace, and \fs50 ends with its group, so b falls back to 12.
  struct Case {
    const char* rtf;
    std::vector<std::pair<const char16_t*, float>> runs;
  } cases[] = {
      {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0\fs16 small\fs40 Big\par end})",
       {{u"small", 8}, {u"Big\rend", 20}}},
      {R"({\rtf1 caf\'e9 \u8364? {\*\generator x;}\{x\}})", {{u"café € {x}", 12}}},
      {R"({\rtf1 {\fs50 a}b)", {{u"a", 25}, {u"b", 12}}},
  };
  for (const Case& c : cases) {
    const auto runs = platform::office::RtfToRuns(QString::fromLatin1(c.rtf));
    ASSERT_EQ(runs.size(), c.runs.size()) << c.rtf;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, QString::fromUtf16(c.runs[i].first)) << c.rtf;
      EXPECT_EQ(runs[i].fontSize, c.runs[i].second) << c.rtf;
    }
  }
}

}  // namespace
