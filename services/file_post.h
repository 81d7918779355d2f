// CFilePost: sends one file to the usage-statistics service as a "multipart/form-data" POST
// (services/multipart_form.h): a text field "password" and the file as the part "oFile1". Made on
// the caller's stack for one upload; the call blocks until the answer is read (it is discarded).
//
// Rules:
// - The service's address comes from the key store, never from the program: an address that is
//   missing, not https, or plain http to any host but this machine (which the tests use) sends
//   nothing. The password is a setting too; it is sent only in the form, and nothing logs or
//   shows it.
// - The file part names the file by its base name only, never its folders (user and folder
//   names stay on the machine).
// - The request announces the body's exact length, follows no redirect, keeps and sends no
//   cookies and answers no authentication challenge; nothing asks the user anything.
// - The first failure is the answer: a service that cannot be reached, a failed send, a file
//   that cannot be read, an answer that is not a 2xx success. Then the rest is not sent.
#pragma once

#include <QString>
#include <cstdio>
#include <string>

#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/net/wininet.h"

// Where the file goes and with what password.
struct CFilePostTarget {
  // "https://host" or "https://host:port"; a path in it is ignored, the service's own is used.
  QString server;
  QString password;
};

class CFilePost {
 public:
  explicit CFilePost(CFilePostTarget target) : m_target(std::move(target)) {}
  virtual ~CFilePost() = default;
  CFilePost(const CFilePost&) = delete;
  CFilePost& operator=(const CFilePost&) = delete;

  // The whole upload: S_OK once the service answered with a success status.
  HRESULT PostFile(const CFilePath& file);

  // Sends a text field's part (its value and line end included).
  static HRESULT WriteFormFieldPart(HINTERNET request, const QString& boundary, const QString& fieldName,
                                    const QString& value);
  // Sends a file's part: its header, its bytes (counted into *written) and the line end.
  static HRESULT WriteFilePart(HINTERNET request, const QString& boundary, const QString& partName,
                               const CFilePath& file, const QString& contentType, long long* written);
  // Copies the open file into the request, adding the bytes sent to *written.
  static HRESULT SendFileBody(HINTERNET request, FILE* file, long long* written);
  // Read and discard the answer's headers and body.
  static HRESULT QueryResponseHeaders(HINTERNET request);
  static HRESULT ReadResponse(HINTERNET request);

 private:
  // The request's part once the handles are open: length, headers, body, answer.
  HRESULT SendForm(HINTERNET request, const CFilePath& file);

  CFilePostTarget m_target;
};
