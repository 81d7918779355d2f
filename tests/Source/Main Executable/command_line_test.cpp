/*
 * Checks how ParseViewerCommandLine turns the raw text into a request: a print mode, a path, a
 * kind of file and a result. A table covers switches, quoting and extensions, and separate tests
 * cover the printer fields and the capture group file. The capture printer's name and folder are
 * passed in as arguments, and with an empty name the capture form is not recognised. Errors come
 * in two forms: an unusable switch sets invalid and leaves the result S_OK, while /pt without a
 * printer fails in the result.
 */
#include "Source/Main Executable/command_line.h"

#include <gtest/gtest.h>

#include <QDir>

#include "support/environment.h"

namespace {

using namespace testing_support;

// One row of the table: a label for failure messages, the text to parse, and then the expected
// fields of the request.
struct Case {
  const char* name;
  QString text;
  int printMode;
  QString path;
  CStartFileKind kind;
  bool invalid;
  HRESULT result;
};

// A leading slash is ambiguous, since it starts both a switch and an absolute path: "/a.pagora"
// has to come out as a file, but "/x" as an unknown switch. Extensions are matched in capitals
// too, as "/srv/c.GALLERY" shows.
TEST(ViewerCommandLine, Requests) {
  // The folder and the file name both contain a space, so the unquoted rows pass only if the rest
  // of the line is taken as one path and not split at spaces.
  const QString document = QString::fromStdString(WriteFile(MakeTempFolder("cl") + "/my notes/a b.pagora", "x"));
  const Case cases[] = {
      {"empty", QString(), kPrintNone, QString(), CStartFileKind::Document, false, S_OK},
      {"admin alone", QStringLiteral("/admin"), kPrintNone, QString(), CStartFileKind::Document, false, S_OK},
      {"absolute path", document, kPrintNone, document, CStartFileKind::Document, false, S_OK},
      {"quoted path", u'"' + document + u'"', kPrintNone, document, CStartFileKind::Document, false, S_OK},
      {"root file", QStringLiteral("/a.pagora"), kPrintNone, QStringLiteral("/a.pagora"), CStartFileKind::Document,
       false, S_OK},
      {"print", QStringLiteral("/p ") + document, kPrintDefault, document, CStartFileKind::Document, false, S_OK},
      {"print quoted", QStringLiteral("/p \"") + document + u'"', kPrintDefault, document, CStartFileKind::Document,
       false, S_OK},
      {"print to without printer", QStringLiteral("/pt \"") + document + u'"', kPrintTo, QString(),
       CStartFileKind::Document, false, E_UNEXPECTED},
      {"unknown switch", QStringLiteral("/x"), kPrintNone, QString(), CStartFileKind::Document, true, S_OK},
      {"admin with a file", QStringLiteral("/admin a.pagora"), kPrintNone, QString(), CStartFileKind::Document, true,
       S_OK},
      {"gallery", QStringLiteral("/srv/c.GALLERY"), kPrintNone, QStringLiteral("/srv/c.GALLERY"),
       CStartFileKind::GalleryCollection, false, S_OK},
      {"legacy collection", QStringLiteral("c.vqc"), kPrintNone, QStringLiteral("c.vqc"),
       CStartFileKind::GalleryCollection, false, S_OK},
      {"gallery item", QStringLiteral("i.galleryitem"), kPrintNone, QStringLiteral("i.galleryitem"),
       CStartFileKind::GalleryItem, false, S_OK},
      {"template", QStringLiteral("t.vqt"), kPrintNone, QStringLiteral("t.vqt"), CStartFileKind::GalleryItem, false,
       S_OK},
  };
  for (const Case& c : cases) {
    const CCommandLineRequest request = ParseViewerCommandLine(c.text, QString(), QString());
    EXPECT_EQ(request.result, c.result) << c.name;
    EXPECT_EQ(request.printMode, c.printMode) << c.name;
    EXPECT_EQ(request.path, c.path) << c.name;
    EXPECT_EQ(request.kind, c.kind) << c.name;
    EXPECT_EQ(request.invalid, c.invalid) << c.name;
    // The text is compared only for invalid rows. It must be the whole command line, so "/admin
    // a.pagora" comes back entire, not just the part that was not understood.
    if (c.invalid) {
      EXPECT_EQ(request.invalidText, c.text) << c.name;
    }
  }
}

// The quoted parts after /pt are read by position: file, printer, driver, port. Swapping two of
// them would go unnoticed by the parser, so the order matters.
TEST(ViewerCommandLine, PrintToNamesThePrinterDriverAndPort) {
  const CCommandLineRequest request =
      ParseViewerCommandLine(QStringLiteral("/pt \"/srv/a.pagora\" \"Office\" \"drv\" \"usb1\""), {}, {});
  EXPECT_EQ(request.result, S_OK);
  EXPECT_EQ(request.printMode, kPrintTo);
  EXPECT_EQ(request.path, QStringLiteral("/srv/a.pagora"));
  EXPECT_EQ(request.printer, QStringLiteral("Office"));
  EXPECT_EQ(request.driver, QStringLiteral("drv"));
  EXPECT_EQ(request.port, QStringLiteral("usb1"));
}

// The same line is parsed with the group file inside the folder, outside it, and with no printer
// name given. Only the first may give kPrintCaptureGroup.
TEST(ViewerCommandLine, TheCaptureGroupFileIsTakenOnlyInsideTheCaptureFolder) {
  const QString folder = QString::fromStdString(MakeTempFolder("capture"));
  const QString inside = QString::fromStdString(WriteFile(folder.toStdString() + "/job1.GRP", "[Page 1]\n"));
  const QString outside = QString::fromStdString(WriteFile(MakeTempFolder("elsewhere") + "/job2.GRP", "[Page 1]\n"));
  const QString printer = QStringLiteral("KAVRA Pagora Print Capture");
  // Builds three quoted parts: the printer's name, a filler, and the group file last.
  auto line = [&](const QString& group) { return u'"' + printer + QStringLiteral("\" \"x\" \"") + group + u'"'; };

  CCommandLineRequest request = ParseViewerCommandLine(line(inside), printer, folder);
  EXPECT_EQ(request.printMode, kPrintCaptureGroup);
  EXPECT_EQ(request.groupFile, inside);
  EXPECT_TRUE(request.path.isEmpty());

  // The second path begins with the folder's own text and then leaves it through "..". A plain
  // comparison of prefixes would accept it, so the path has to be resolved before it is compared.
  for (const QString& group : {outside, folder + QStringLiteral("/../elsewhere/job2.GRP")}) {
    request = ParseViewerCommandLine(line(group), printer, folder);
    EXPECT_EQ(request.printMode, kPrintNone) << group.toStdString();
    EXPECT_TRUE(request.groupFile.isEmpty());
    EXPECT_TRUE(request.path.isEmpty());  // a blank document, nothing read
  }
  // Without a known capture printer the text is a file name like any other.
  request = ParseViewerCommandLine(line(inside), QString(), folder);
  EXPECT_EQ(request.printMode, kPrintNone);
  EXPECT_FALSE(request.path.isEmpty());
}

// The printer's name may be quoted or bare but must come first, so a slash before it or a missing
// name fails. The extension is accepted as "grp" or "GRP", but not in the mixed form "Grp".
TEST(ViewerCommandLine, CaptureGroupFileForm) {
  EXPECT_TRUE(IsPrintCaptureGroupFile(QStringLiteral("\"KAVRA Pagora Print Capture\" x.grp")));
  EXPECT_TRUE(IsPrintCaptureGroupFile(QStringLiteral("KAVRA Pagora Print Capture x.GRP")));
  EXPECT_FALSE(IsPrintCaptureGroupFile(QStringLiteral("/KAVRA Pagora Print Capture x.grp")));
  EXPECT_FALSE(IsPrintCaptureGroupFile(QStringLiteral("KAVRA Pagora Print Capture x.Grp")));
  EXPECT_FALSE(IsPrintCaptureGroupFile(QStringLiteral("x.grp")));
}

}  // namespace
