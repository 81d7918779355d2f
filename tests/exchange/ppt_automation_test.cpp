/*
 * Drives the PowerPoint helpers against a CPresentationServer, which logs the calls it gets and
 * keeps the applications and presentations made through it. Tests install the ProgIDs they need,
 * call a helper, then compare the returned code and text with what the server recorded. A last
 * test needs no server and reads a point array back element by element.
 */
#include "exchange/ppt_automation.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/office/presentation_server.h"

namespace {

using platform::office::CPresentationServer;

// The presentation server, installed under the ProgIDs the test names and serving its class.
class PresentationProgram : public ::testing::Test {
 protected:
  void Install(std::vector<QString> ids) {
    // Kept before installing, so that TearDown removes the same ids even if the assertion below
    // fails.
    m_ids = std::move(ids);
    ASSERT_TRUE(CPresentationServer::Install(m_ids));
    ASSERT_EQ(m_server.RegisterClass(), S_OK);
  }
  void TearDown() override { CPresentationServer::Uninstall(m_ids); }
  QString ExistingFile() {
    const QString path = m_folder.filePath(QStringLiteral("lesson.ppt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }
  bool Called(const char* role, DISPID id) const {
    for (const auto& call : m_server.Calls()) {
      if (call.role == QLatin1String(role) && call.id == id) return true;
    }
    return false;
  }

  CPresentationServer m_server{nullptr};
  std::vector<QString> m_ids;
  QTemporaryDir m_folder;
};

TEST_F(PresentationProgram, VersionsNameTheirProgIdsAndARunningApplicationIsUsed) {
  IDispatch* app = nullptr;
  EXPECT_EQ(GetPowerPointApplication(0, &app), E_INVALIDARG);
  EXPECT_EQ(GetPowerPointApplication(6, &app), E_INVALIDARG);
  // With no ProgID installed, 0 and 6 are refused as arguments while 3 fails on its class string,
  // so a bad number and an absent version stay distinguishable.
  EXPECT_EQ(GetPowerPointApplication(3, &app), CO_E_CLASSSTRING);  // not installed

  Install({QStringLiteral("PowerPoint.Application.9")});
  // Number 3 stands for the ProgID ending in 9; asking for 4 does not fall back to it.
  EXPECT_EQ(GetPowerPointApplication(4, &app), CO_E_CLASSSTRING);
  ASSERT_EQ(m_server.StartRunningApplication(), S_OK);
  ASSERT_EQ(GetPowerPointApplication(3, &app), S_OK);
  app->Release();
  EXPECT_EQ(m_server.Applications().size(), 1u) << "a second application was started beside the running one";
}

TEST_F(PresentationProgram, OpeningAFileTakesTheNewestInstalledVersion) {
  Install({QStringLiteral("PowerPoint.Application.9")});
  const QString path = ExistingFile();
  // Starts non-empty to prove that a successful open clears the text.
  QString error = QStringLiteral("stale");
  ASSERT_EQ(OpenPowerPointFile(path, &error), S_OK);
  EXPECT_TRUE(error.isEmpty());
  ASSERT_EQ(m_server.Applications().size(), 1u);
  const auto& app = *m_server.Applications()[0];
  EXPECT_EQ(app.visible, 1);
  ASSERT_EQ(app.presentations.size(), 1u);
  EXPECT_EQ(app.presentations[0]->path, path);
  EXPECT_TRUE(Called("PptOpenedPart", 2008));
}

TEST_F(PresentationProgram, TheOldestVersionOpensThroughItsOwnIds) {
  Install({QStringLiteral("PowerPoint.Application.7")});
  ASSERT_EQ(OpenPowerPointFile(ExistingFile(), nullptr), S_OK);
  // The dispatch ids depend on the version: the opened part is called by 0x6003000A here, but by
  // 2008 under the ProgID ending in 9.
  EXPECT_TRUE(Called("PptPresentationList", 0x60040002));
  EXPECT_TRUE(Called("PptOpenedPart", 0x6003000A));
  EXPECT_FALSE(Called("PptPresentationList", 2004));
}

TEST_F(PresentationProgram, FailuresOfOpeningComeBackWithTheirTexts) {
  QString error;
  const QString missing = m_folder.filePath(QStringLiteral("gone.ppt"));
  // No program is installed yet and still the file error comes back, so the path is checked first.
  EXPECT_EQ(OpenPowerPointFile(missing, &error), STG_E_FILENOTFOUND);
  EXPECT_EQ(error, QStringLiteral("Error locating ") + missing);

  EXPECT_EQ(OpenPowerPointFile(ExistingFile(), &error), E_FAIL);  // nothing installed

  Install({QStringLiteral("PowerPoint.Application.11")});
  m_server.FailCalls(QStringLiteral("PptPresentationList"), 2004);
  EXPECT_EQ(OpenPowerPointFile(ExistingFile(), &error), E_FAIL);
  EXPECT_EQ(error, QStringLiteral("Presentation server : The call failed."));
}

TEST(PointArray, OnePointMakesAOneByTwoArrayInPoints) {
  const COleVariant array = MakePointArray({QPointF(8, 4)});
  ASSERT_EQ(array.vt, VT_ARRAY | VT_R4);
  LONG upper0 = -1, upper1 = -1;
  SafeArrayGetUBound(array.parray, 1, &upper0);
  SafeArrayGetUBound(array.parray, 2, &upper1);
  EXPECT_EQ(upper0, 0);
  EXPECT_EQ(upper1, 1);
  float x = 0, y = 0;
  // The first index picks the point and the second its coordinate: {0, 1} is the y of point 0,
  // here 4 pixels converted to points.
  const LONG xAt[2] = {0, 0}, yAt[2] = {0, 1};
  SafeArrayGetElement(array.parray, xAt, &x);
  SafeArrayGetElement(array.parray, yAt, &y);
  EXPECT_FLOAT_EQ(x, 8 * GetPointsPerPixel());
  EXPECT_FLOAT_EQ(y, 4 * GetPointsPerPixel());
}

}  // namespace
