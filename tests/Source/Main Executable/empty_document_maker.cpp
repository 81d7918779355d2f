// A helper of the viewer's stroke acceptance test: saves a new document with one empty page at
// the path it is given, through the document model, so the viewer can be started on it.
//
// Rules: no window is shown (offscreen platform); exit code 0 only when the package was written.
#include <QGuiApplication>
#include <cstdio>

#include "document/pagora_document.h"
#include "fakes/document_parent_fake.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <package>\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  CDocumentParentFake parent;
  IPagoraDocument* document = CreateNewDocument(QStringLiteral("Untitled"), &parent, QString(), QString());
  if (!document) return 1;
  HRESULT hr = document->InitializeNew();
  if (SUCCEEDED(hr)) hr = document->Save(QString::fromUtf8(argv[1]), nullptr, true);
  document->DeleteDocument();
  if (FAILED(hr)) std::fprintf(stderr, "save failed: 0x%08x\n", static_cast<unsigned>(hr));
  return SUCCEEDED(hr) ? 0 : 1;
}
