// The one download routine of the gallery: an http or https address fetched with a GET and its
// body written to a file, with progress, cancel and the proxy credential challenge. Used by the
// online-resources page and feed and by the data-file catalogue and packages.
//
// Rules:
// - Runs on the calling thread (a gallery task) over the platform's Internet calls.
// - The body goes to a file written beside the target and renamed over it only when the whole
//   body is in: a failure or a cancel leaves no file (and an existing target as it was).
// - A status of 300 or above fails, except a redirect, which is followed (a few times at most)
//   only to an address of the same scheme; 401 and 407 ask the credential provider.
// - The length announced by Content-Length (missing or negative: 0) is given to the progress sink;
//   a body that ends before it was cut short and fails.
// - The body is read and reported in blocks of kGalleryDownloadBlock bytes; a sink that answers
//   negatively stops the transfer and its answer is returned.
#pragma once

#include <QString>

#include "core/files/path.h"
#include "platform/com/hresult.h"

class CGalleryProxyCredentials;

inline constexpr DWORD kGalleryDownloadBlock = 1024;
// The kind code and text every progress call carries.
inline constexpr int kGalleryDownloadProgressKind = 5;
inline constexpr char16_t kGalleryDownloadProgressText[] = u"Downloading data...";

class IGalleryDownloadProgressSink {
 public:
  virtual ~IGalleryDownloadProgressSink() = default;
  // received: bytes so far; total: the announced length or 0. Negative stops the transfer.
  virtual HRESULT OnDownloadProgress(DWORD received, DWORD total, int kind, const QString& text) = 0;
};

// S_OK when the whole body was written; E_FAIL for any network, HTTP or file failure (a refused
// redirect included); E_ABORT when a challenge was answered by no credentials; a sink's negative
// answer unchanged. credentials may be null: then a challenge fails with E_FAIL.
HRESULT HttpDownloadFile(const QString& url, const CFilePath& target, IGalleryDownloadProgressSink* sink,
                         CGalleryProxyCredentials* credentials);
