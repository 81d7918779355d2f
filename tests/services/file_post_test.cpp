// The usage-log upload against a web server of the test's own on 127.0.0.1 that records each
// request: the exact multipart body and its Content-Length (a 0-byte file and one of several
// copy buffers), the base name in the file part, the failures that are reported (nobody
// listening, a 500, a redirect, a file that cannot be read, an address that may not be sent a
// password), and the boundary's form.
#include "services/file_post.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <string>

#include "core/files/path.h"
#include "platform/net/wininet.h"
#include "platform/win/errors.h"
#include "services/multipart_form.h"
#include "support/environment.h"
#include "support/local_http_server.h"
#include "support/ui_test.h"

namespace {

using testing_support::CLocalHttpServer;

constexpr char kObject[] = "/products/submitfile.aspx";
constexpr int kTimeLimitMs = 5000;

class FilePostTest : public testing_support::UiTest {
 protected:
  FilePostTest() : m_folder(testing_support::MakeTempFolder("post")) { server.Answer(kObject, 200, "thanks"); }

  CFilePath File(const std::string& name, const std::string& bytes) {
    return CFilePath(QString::fromStdString(testing_support::WriteFile(m_folder + "/" + name, bytes)));
  }
  HRESULT Post(const CFilePath& file, const QByteArray& address) {
    return CFilePost(CFilePostTarget{QString::fromUtf8(address), QStringLiteral("K7V3Q8X2P")}).PostFile(file);
  }
  QByteArray Server() const { return server.Address(""); }

  // The body the service must receive for the file, built from the form's rules alone.
  static QByteArray ExpectedBody(const QByteArray& boundary, const QByteArray& fileName, const QByteArray& bytes) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\nK7V3Q8X2P\r\n--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"oFile1\"; filename=\"" + fileName +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
  }

  platform::net::ScopedInternetTimeout m_limit{kTimeLimitMs};
  std::string m_folder;
  CLocalHttpServer server;
};

TEST_F(FilePostTest, TheFormGoesByteForByteWithItsExactLength) {
  std::string large;
  for (int i = 0; i < 25000; ++i) large += static_cast<char>(i * 7);  // three copy buffers, CR, LF and NUL inside
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"123.pg.win.3.14.2007.9.5.zip", "PK\x03\x04 log\r\n--"},
      {"empty.zip", ""},
      {"large.zip", large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = server.Requests().size();
    EXPECT_EQ(Post(File(c.name, c.bytes), Server()), S_OK);
    ASSERT_EQ(server.Requests().size(), before + 1);
    const CLocalHttpServer::CRequest& got = server.Requests().back();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, kObject);
    EXPECT_EQ(got.userAgent, "KavraUEPOST/1.0");
    const QByteArray type = got.Header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.toStdString();
    const QByteArray boundary = type.mid(30);
    // The file is named by its base name only: no folder of the user's goes out.
    const QByteArray expected = ExpectedBody(boundary, c.name, QByteArray::fromStdString(c.bytes));
    EXPECT_EQ(got.body, expected);
    EXPECT_EQ(got.Header("Content-Length"), QByteArray::number(expected.size()));
    EXPECT_TRUE(got.Header("Cookie").isNull());
    EXPECT_TRUE(got.Header("Authorization").isNull());
  }
}

TEST_F(FilePostTest, EveryFailureIsReported) {
  server.Answer("/broken", 500, "oops");
  const CFilePath file = File("log.zip", "bytes");
  const HRESULT status = HRESULT_FROM_WIN32(ERROR_INTERNET_HTTP_STATUS);
  const struct {
    const char* name;
    QByteArray address;
    CFilePath file;
    HRESULT result;
    size_t requests;
  } cases[] = {
      {"nobody listening", CLocalHttpServer::ClosedAddress(""), file, E_FAIL, 0},
      {"a file that is not there", Server(), CFilePath(QString::fromStdString(m_folder + "/missing.zip")),
       HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0},
      {"no address", "", file, E_INVALIDARG, 0},
      {"plain http to another machine", "http://upload.pagora.invalid", file, E_INVALIDARG, 0},
      {"not a web address", "file:///etc/hostname", file, E_INVALIDARG, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Post(c.file, c.address), c.result);
    EXPECT_EQ(server.Requests().size(), c.requests);
  }

  // The service's own failure, and a redirect, which is not followed.
  CLocalHttpServer other;
  other.Answer("/broken/products/submitfile.aspx", 500, "oops");
  other.Redirect(kObject, other.Address("/elsewhere"));
  EXPECT_EQ(CFilePost(CFilePostTarget{QString::fromUtf8(other.Address("")), QString()}).PostFile(file), status);
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Requests()[0].path, kObject);
  server.Answer(kObject, 500, "oops");
  EXPECT_EQ(Post(file, Server() + "/ignored/path"), status);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, kObject);
}

TEST(MultipartFormTest, TheBoundaryAndThePartsHaveTheirForm) {
  const QRegularExpression form(QStringLiteral("^-{27}([0-7][0-9A-F]{3}){3}$"));
  for (int i = 0; i < 200; ++i) {
    const QString boundary = MakeMultipartBoundary();
    ASSERT_EQ(boundary.size(), 39);
    ASSERT_TRUE(form.match(boundary).hasMatch()) << boundary.toStdString();
  }
  const QString b = QStringLiteral("B");
  EXPECT_EQ(FormatFormFieldPart(b, QStringLiteral("password")),
            "--B\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\n");
  EXPECT_EQ(FormatMultipartTrailer(b), "--B--\r\n");
  EXPECT_EQ(MeasureFormFieldPart(b, QStringLiteral("password"), QStringLiteral("K7V3Q8X2P")),
            static_cast<long long>(FormatFormFieldPart(b, QStringLiteral("password")).size()) + 9 + 2);
  // A name the ANSI code page cannot hold goes with "?" in its place, and the length says so.
  EXPECT_EQ(FormatFilePartHeader(b, QStringLiteral("oFile1"), QStringLiteral("log\u4E2D.zip"),
                                 QStringLiteral("application/octet-stream")),
            "--B\r\nContent-Disposition: form-data; name=\"oFile1\"; filename=\"log?.zip\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n");
  long long total = 5;
  EXPECT_EQ(MeasureFilePart(b, QStringLiteral("oFile1"), CFilePath(QStringLiteral("/nonexistent/x.zip")),
                            QStringLiteral("application/octet-stream"), &total),
            -1);
  EXPECT_EQ(total, 5);
}

}  // namespace
