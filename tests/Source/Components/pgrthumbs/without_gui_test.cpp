// This binary has a QCoreApplication and so no QtGui to draw with.
#include <gtest/gtest.h>

#include "platform/com/stream.h"
#include "tests/Source/Components/pgrthumbs/server_fixture.h"

namespace {

using namespace pgrthumbs_test;

// Loading and setting the size work without QtGui; only the drawing step refuses, with
// E_UNEXPECTED instead of a crash or the white bitmap that an undrawable preview gets.
TEST(ThumbnailExtractorWithoutQtGui, ExtractAnswersUnexpectedAndTouchesNoFile) {
  CServerLibrary server;
  const std::string package =
      MakeDocument(testing_support::MakeTempFolder("documents") + "/doc.pagora", TwoColourPicture(40, 30));
  CComPtr<IExtractImage2> extractor = server.Create();
  ASSERT_TRUE(extractor);
  CComPtr<IPersistFile> persist;
  ASSERT_EQ(extractor.QueryInterface(&persist), S_OK);
  ASSERT_EQ(persist->Load(U16(package).c_str(), STGM_READ), S_OK);
  WCHAR location[MAX_PATH];
  const SIZE size{96, 96};
  ASSERT_EQ(extractor->GetLocation(location, MAX_PATH, nullptr, &size, 32, nullptr), S_OK);
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(extractor->Extract(&bitmap), E_UNEXPECTED);
  EXPECT_EQ(bitmap, nullptr);
  // The refusal must not leave a partly unpacked preview in the system's temporary folder either.
  EXPECT_EQ(FilesBelow(SystemTempFolder()), std::set<std::string>{});
}

}  // namespace
