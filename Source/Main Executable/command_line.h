// What the viewer's command line asks for: a file to open (or none: a blank document), a print
// request, a print-capture group file, or nothing valid.
//
// Rules: a text beginning with "/" is a switch only when its first argument is a flag (a "/"
// and letters and digits only), so an absolute path is a file and never "invalid". "/admin"
// alone is an empty command line (the settings read the switch). A capture group file is taken
// only when it names a file inside the capture folder (the confined readers of the capture
// files decide); anything else is dropped, so a command line can never make the viewer read or
// delete a file elsewhere. The decision is pure: the frame carries it out.
#pragma once

#include <QString>

#include "platform/com/hresult.h"

// The kinds a named file is opened as.
enum class CStartFileKind { Document, GalleryCollection, GalleryItem };

// Print modes of the frame.
enum CPrintMode : int { kPrintNone = 0, kPrintDefault = 1, kPrintTo = 2, kPrintCaptureGroup = 4 };

struct CCommandLineRequest {
  HRESULT result = S_OK;  // E_UNEXPECTED for "/pt " without a print-to request
  int printMode = kPrintNone;
  QString path;  // the file to open; empty: a blank document
  CStartFileKind kind = CStartFileKind::Document;
  QString printer;
  QString driver;
  QString port;
  QString groupFile;     // the confined capture group file (print mode 4)
  bool invalid = false;  // shows "The command line (%s) is invalid."
  QString invalidText;
};

// The capture driver's form: "KAVRA Pagora Print Capture", not beginning with "/", and ".GRP"
// or ".grp".
bool IsPrintCaptureGroupFile(const QString& text);
// The kind of a file by its extension (without case).
CStartFileKind ClassifyStartFile(const QString& path);
// The request of a command line text. The capture printer's name (empty: none known) and the
// capture folder bound the group file.
CCommandLineRequest ParseViewerCommandLine(const QString& text, const QString& capturePrinterName,
                                           const QString& captureFolder);
