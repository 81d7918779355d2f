// The main window's document commands: opening by type, Save and Save As in the three formats
// with their questions, a failed write, Import, the automatic export, the document's reports and
// the links it hands over.
#include "Source/Main Executable/document_commands.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

#include "Source/Main Executable/app_settings.h"
#include "Source/Main Executable/main_window.h"
#include "Source/Main Executable/placeholder_view.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_props.h"
#include "annotations/media/picture_annotation.h"
#include "annotations/font_info.h"
#include "annotations/text/text_annotation.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/pagora_document.h"
#include "exchange/clipboard_holder.h"
#include "exchange/data_object_formats.h"
#include "exchange/interfaces/document_exports.h"
#include "exchange/pagora_data_object.h"
#include "platform/mail/mapi.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/script.h"
#include "platform/win/process.h"
#include "support/environment.h"
#include "support/file_size_limit.h"

namespace {

using platform::ui::CUiRequest;
using platform::ui::CUiScript;

// The buffer is zeroed first, so a failed call gives an empty string. Text beyond 4095 characters
// is cut, since the last place is kept for the terminator that fromUtf16 looks for.
QString TextOf(HWND window) {
  WCHAR text[4096] = {};
  ::GetWindowTextW(window, text, 4096);
  return QString::fromUtf16(text);
}

// A message box as it showed: caption, text (the longest static text) and button texts.
struct CBox {
  QString caption;
  QString text;
  std::vector<QString> buttons;
};

// Reads a box while it is still open by walking its direct children in sibling order. The tests
// compare the button list as a whole, so that order counts as well as the texts.
CBox Look(HWND box) {
  CBox seen;
  seen.caption = TextOf(box);
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const QString text = TextOf(child);
    // A control with a positive id is taken as a button, anything else as static text. Of the
    // static texts the longest wins, so a picture control with no text cannot displace the
    // message.
    if (::GetDlgCtrlID(child) > 0) {
      seen.buttons.push_back(text);
    } else if (text.size() > seen.text.size()) {
      seen.text = text;
    }
  }
  return seen;
}

// Answers the program's boxes in turn, keeping what each showed.
class CBoxes {
 public:
  // Queues one answer for one box and returns the object so that calls can be chained. The box is
  // recorded before the result is handed back. The handler captures this object's address, so a
  // CBoxes must stay where it is while its script can still run.
  CBoxes& Answer(INT_PTR result) {
    m_script.Dialog([this, result](HWND box) -> INT_PTR {
      seen.push_back(Look(box));
      return result;
    });
    return *this;
  }
  // The script's requests show what reached the dialog layer at all, which lets a test assert that
  // nothing was shown even when it queued no answer.
  CUiScript& Script() { return m_script; }
  std::vector<CBox> seen;

 private:
  // Declared after seen, so it is destroyed first, and its handlers never outlive the vector they
  // write to.
  CUiScript m_script;
};

// The placeholder view that takes inserted files.
class CInsertingView : public CPlaceholderView {
 public:
  std::vector<QString> inserted;
  // Reporting the full count tells the caller that all the files were taken. Nothing is read from
  // disk, so a test may pass a path that does not exist.
  int InsertDroppedFiles(const std::vector<QString>& paths) override {
    inserted.insert(inserted.end(), paths.begin(), paths.end());
    return static_cast<int>(paths.size());
  }
};

// The save-as dialog as a test chooses in it: a format (filter index) and a path.
struct CSaveAsAnswer {
  // Counts from 1, unlike the document's save format: in the tests below filter 2 gives format 1
  // and filter 3 gives format 2.
  int filterIndex = 1;
  QString path;  // empty: cancelled
  int preselected = 0;
  int shown = 0;
};
// FakeSaveAs is a free function without a pointer to the test, so the planned answer and what the
// dialog was given pass through this global. SetUp resets it, which makes a cancel the default.
CSaveAsAnswer g_saveAs;

// Notes the preselected filter before overwriting it, because the same structure carries the
// proposal in and the choice out. On a cancel the caller's structure stays as it came.
INT_PTR FakeSaveAs(CWnd*, const QString&, const QString&, CSaveAsChoice* choice) {
  ++g_saveAs.shown;
  g_saveAs.preselected = choice->filterIndex;
  if (g_saveAs.path.isEmpty()) return IDCANCEL;
  choice->filterIndex = g_saveAs.filterIndex;
  choice->path = g_saveAs.path;
  return IDOK;
}

// A ZIP archive starts with the bytes PK, which is enough to tell the package format from the
// older ones whatever the file's extension. A missing or shorter file counts as no package.
bool IsPackage(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(2) == "PK";
}

// A missing file and an empty one both give an empty array, so a test that compares contents first
// has to check that the old bytes are not empty.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DocumentCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The export table is filled before the frame is built on it. Tests that swap an entry later,
    // as UseFakeSaveAs does, rely on the frame looking at this same table when a command runs.
    exchange.exports = ClipboardDocumentExports();
    auto fake = std::make_unique<CInsertingView>();
    // The plain pointer is taken before the move, since the frame owns the view from then on. It
    // stays usable only as long as the frame keeps that view.
    view = fake.get();
    frame = new CMainWindow(exchange, std::move(fake));
    ASSERT_TRUE(frame->CreateFrame());
    dir = QString::fromStdString(testing_support::MakeTempFolder("commands"));
    g_saveAs = CSaveAsAnswer();
  }
  void TearDown() override {
    // The settings outlive a single test, and these paths point into this test's temporary folder,
    // so they are cleared before another test can start a converter from there.
    AppSettings().legacyConverter.clear();
    AppSettings().otherVendorConverter.clear();
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();  // the frame deletes itself
  }

  // An empty path asks for a new document, which already has one page, so the loop starts at 1:
  // for 3 pages it adds 2. A failed assertion here leaves this helper only, and the calling test
  // goes on.
  void MakeCurrentNew(int pages = 1) {
    ASSERT_EQ(frame->SetDocument(frame->CreateDocumentFromFile(QString())), S_OK);
    for (int i = 1; i < pages; ++i) AddPage();
  }
  void AddPage() {
    IPageListController* pages = frame->GetDocument()->GetPageListController();
    // The undo record comes before the page is added, so the addition can be undone. The tests use
    // this as their standard edit: it marks the document modified and gives it an undo step.
    pages->RecordPageListUndo(44);
    pages->AddPage(pages ? frame->GetDocument()->GetPageListModel()->GetPageCount() : 0);
  }
  int PageCount() const { return frame->GetDocument()->GetPageListModel()->GetPageCount(); }
  // A saved package of that many pages, left as the current document.
  QString SavedPackage(const QString& name, int pages) {
    // The save is checked with EXPECT because the ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    MakeCurrentNew(pages);
    const QString path = dir + u'/' + name;
    EXPECT_EQ(frame->SaveDocument(path), S_OK);
    return path;
  }
  // A converter program that copies the given file to its second argument.
  QString CopyingConverter(const QString& name, const QString& source) {
    // The script ignores its first argument, the file to convert, and always copies the fixed
    // source, so a test knows the result beforehand. With a source that does not exist, cp fails
    // and no output appears, which serves as a failing converter.
    const QString path = dir + u'/' + name;
    testing_support::WriteFile(path.toStdString(),
                               "#!/bin/sh\ncp \"" + source.toStdString() + "\" \"$2\"\n");
    // The script is started as a program, so it needs the owner's execute right on top of reading
    // and writing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  // Puts the fake in place of the dialog the export table came with. Tests that queue a path with
  // SaveFile on a script leave the table alone and go through that dialog.
  void UseFakeSaveAs() { exchange.exports.runSaveAsDialog = FakeSaveAs; }

  CExchangeTables exchange;
  CMainWindow* frame = nullptr;
  CInsertingView* view = nullptr;
  QString dir;
};

// The file name with its extension may have 224 characters. With ".pagora" taking 7, a stem of 300
// is cut to 217; without an extension 224 remain. A name of exactly 224 stays whole.
TEST(DocumentCommandRules, LongNamesKeepTheirExtension) {
  const QString stem300(300, u'n');
  const struct {
    QString path;
    QString expected;
  } cases[] = {
      {"/d/" + stem300 + ".pagora", "/d/" + QString(217, u'n') + ".pagora"},
      {"/d/" + stem300, "/d/" + QString(224, u'n')},
      {"/d/short.vqk", "/d/short.vqk"},
      {"/d/" + QString(224, u'n'), "/d/" + QString(224, u'n')},
      {stem300 + ".pagora", stem300 + ".pagora"},  // no folder: as it is
  };
  for (const auto& c : cases) {
    // The message gives the length and not the path, since several of the paths are hundreds of
    // characters long.
    EXPECT_EQ(LimitFileNameLength(c.path), c.expected) << c.path.size();
  }
}

TEST_F(DocumentCommands, NavigationLinksResolveToTheirPages) {
  MakeCurrentNew(5);
  QString third;
  frame->GetDocument()->GetPageListModel()->GetPageNameAt(2, &third);
  const struct {
    QString link;
    int current;
    HRESULT result;
    int page;
  } cases[] = {
      {"firstPage();", 3, S_OK, 1},        {"lastPage();", 1, S_OK, 5},
      {"previousPage();", 1, S_OK, 1},     {"previousPage();", 4, S_OK, 3},
      {"nextPage();", 5, S_OK, 5},         {"nextPage();", 2, S_OK, 3},
      {"page://" + third, 1, S_OK, 3},     {"http://example.org", 1, S_FALSE, -7},
      {"someScript();", 1, S_FALSE, -7},   {QString(), 1, S_FALSE, -7},
  };
  for (const auto& c : cases) {
    // No page has the number -7, so finding it afterwards proves that an unresolved link left the
    // output untouched. The first and last page are also tried as starting points, where going
    // back or forward stays on the same page.
    int page = -7;
    EXPECT_EQ(frame->ResolveLinkTargetPage(c.link, c.current, &page), c.result) << c.link.toStdString();
    EXPECT_EQ(page, c.page) << c.link.toStdString();
  }
}

TEST_F(DocumentCommands, FilesOpenByTheirType) {
  const QString package = SavedPackage("two.pagora", 2);
  // Kept to compare addresses. After the board file is imported another document is current, so
  // from there on this pointer is compared but not followed.
  IPagoraDocument* current = frame->GetDocument();
  const QString picture = dir + "/p.png";
  QImage(8, 8, QImage::Format_RGB32).save(picture);
  // The contents are placeholders: the converters used here ignore their input, so these files are
  // told apart by their extensions.
  testing_support::WriteFile((dir + "/slides.ppt").toStdString(), "not a presentation");
  testing_support::WriteFile((dir + "/old.vqk").toStdString(), "legacy");
  testing_support::WriteFile((dir + "/board.flp").toStdString(), "board");
  // Both converters deliver the two-page package, so a page count of 2 later shows that the
  // converter's output was loaded and not the placeholder text.
  AppSettings().legacyConverter = CopyingConverter("legacy-converter", package);
  AppSettings().otherVendorConverter = CopyingConverter("board-converter", package);

  CBoxes boxes;
  // The open one again: nothing. A name that differs only by case is another lesson here.
  EXPECT_EQ(frame->CreateDocumentFromFile(package), nullptr);
  const QString otherCase = dir + "/TWO.pagora";
  // QFile::copy does not overwrite, so on a file system that ignores case this fails at once
  // instead of letting the next check run on the wrong ground.
  ASSERT_TRUE(QFile::copy(package, otherCase));
  IPagoraDocument* second = frame->CreateDocumentFromFile(otherCase);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetPageListModel()->GetPageCount(), 2);
  // A document returned by CreateDocumentFromFile is not yet current. As it is never passed to
  // SetDocument, the test has to delete it itself.
  second->DeleteDocument();
  // Pictures and gallery items go into the current document.
  EXPECT_EQ(frame->CreateDocumentFromFile(picture), nullptr);
  // No such file was written: the extension alone sends the path to the view. A null result here
  // means there is no new document to show, not that the call failed.
  EXPECT_EQ(frame->CreateDocumentFromFile(dir + "/item.galleryitem"), nullptr);
  EXPECT_EQ(view->inserted, (std::vector<QString>{picture, dir + "/item.galleryitem"}));
  EXPECT_EQ(frame->GetDocument(), current);

  // A legacy document through the converter program.
  IPagoraDocument* legacy = frame->CreateDocumentFromFile(dir + "/old.vqk");
  ASSERT_NE(legacy, nullptr);
  EXPECT_TRUE(legacy->IsConvertedFromLegacy());
  EXPECT_EQ(legacy->GetPageListModel()->GetPageCount(), 2);
  legacy->DeleteDocument();

  // Another vendor's board file: imported, current, untitled and modified.
  EXPECT_EQ(frame->CreateDocumentFromFile(dir + "/board.flp"), nullptr);
  ASSERT_NE(frame->GetDocument(), current);
  QString path;
  frame->GetDocument()->GetFilePath(&path);
  EXPECT_TRUE(path.isEmpty());
  EXPECT_TRUE(frame->GetDocument()->IsModified());
  EXPECT_EQ(PageCount(), 2);
  EXPECT_TRUE(boxes.seen.empty());

  // A presentation whose conversion fails is opened as a document, which fails and says so.
  AppSettings().legacyConverter = CopyingConverter("failing-converter", dir + "/nothing");
  // Turns the older-format question off first, so that the later check can see the failed open
  // turn it on again.
  frame->ConfirmOlderFormat();
  ASSERT_FALSE(frame->AsksOlderFormat());
  // More answers are queued than one box needs, because the failed conversion and the failed open
  // may each report. The test looks at the last box and leaves the number open.
  boxes.Answer(IDOK).Answer(IDOK).Answer(IDOK);
  EXPECT_EQ(frame->CreateDocumentFromFile(dir + "/slides.ppt"), nullptr);
  ASSERT_FALSE(boxes.seen.empty());
  EXPECT_TRUE(boxes.seen.back().text.startsWith(
      "Can't open the file. If it's from a newer version of Pagora software, try saving it as a version 9 document."));
  EXPECT_TRUE(frame->AsksOlderFormat()) << "every attempt to make a document asks again";

  // This clears the record but not the answers still queued. They are all IDOK, so it does not
  // matter which of them the next box takes.
  boxes.seen.clear();
  boxes.Answer(IDOK);
  EXPECT_EQ(frame->CreateDocumentFromFile(dir + "/gone.pagora"), nullptr);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text, "The file " + dir + "/gone.pagora cannot be found.");
}

TEST_F(DocumentCommands, SaveOnANewDocumentAsksForANameAndACancelSaysNothing) {
  MakeCurrentNew();
  UseFakeSaveAs();
  CBoxes boxes;
  // SetUp left the planned path empty, so the fake cancels. The save reports false, the dialog
  // appeared once, and no message follows, because a cancel is the user's choice and not an error.
  EXPECT_FALSE(frame->OnFileSave());
  EXPECT_EQ(g_saveAs.shown, 1);
  EXPECT_EQ(boxes.Script().Requests().size(), 0u);
}

TEST_F(DocumentCommands, OlderFormatsAreConfirmedOnceAndTheLatestOfferedAgainAfterAnOpen) {
  MakeCurrentNew(2);
  UseFakeSaveAs();
  const QString vqk = dir + "/older.vqk";
  {
    // 9.0/9.1: the warning the first time only.
    CBoxes boxes;
    boxes.Answer(IDYES);
    // Assigning the whole structure also sets the preselection and the counter back to 0, so what
    // is read after the save comes from this dialog alone.
    g_saveAs = {2, vqk};
    EXPECT_EQ(frame->SaveDocumentAs(), S_OK);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text,
              "This Pagora file may contain features that are not compatible with older versions of the "
              "software.\nAre you sure you want to save the document in the older format?");
    EXPECT_EQ(boxes.seen[0].buttons, (std::vector<QString>{"Yes", "No"}));
    EXPECT_EQ(frame->GetDocument()->GetSaveFormat(), 1);
    EXPECT_TRUE(QFileInfo::exists(vqk));
    EXPECT_FALSE(IsPackage(vqk));
    // Another older format under the same name. The agreement given before still holds, so no
    // second warning comes, and filter 2 is preselected because the document was last saved in
    // format 1.
    g_saveAs = {3, vqk};
    EXPECT_EQ(frame->SaveDocumentAs(), S_OK);
    EXPECT_EQ(g_saveAs.preselected, 2) << "the document's format is preselected";
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(frame->GetDocument()->GetSaveFormat(), 2);
  }
  {
    // A failed open makes the question come again; Save then offers the latest format.
    CBoxes boxes;
    // The first answer closes the message about the missing file, the second accepts the latest
    // format. Their order must match the order of the two calls below.
    boxes.Answer(IDOK).Answer(IDYES);
    EXPECT_EQ(frame->CreateDocumentFromFile(dir + "/missing.pagora"), nullptr);
    EXPECT_TRUE(frame->OnFileSave());
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].text,
              "Saving older.vqk in an older file format. Some formatting may be lost. Do you want to save older.vqk in "
              "the latest format instead?");
    EXPECT_EQ(boxes.seen[1].buttons, (std::vector<QString>{"Yes", "No", "Cancel"}));
    // "Yes" changes the format in place: the path keeps its .vqk extension while the contents are
    // now a package. This is why the test looks at the bytes and not at the name.
    EXPECT_TRUE(IsPackage(vqk));
    QString path;
    frame->GetDocument()->GetFilePath(&path);
    EXPECT_EQ(path, vqk);
  }
  {
    // A document made anew, "No" to the warning: the package format under the chosen name.
    MakeCurrentNew();
    CBoxes boxes;
    // The new document has brought the question back, so the earlier agreement does not count
    // here. "No" refuses the older format but not the save, which still succeeds with format 0.
    boxes.Answer(IDNO);
    const QString named = dir + "/refused.vqk";
    g_saveAs = {2, named};
    EXPECT_EQ(frame->SaveDocumentAs(), S_OK);
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(frame->GetDocument()->GetSaveFormat(), 0);
    EXPECT_TRUE(IsPackage(named));
  }
}

TEST_F(DocumentCommands, SaveAsShortensAThreeHundredCharacterName) {
  MakeCurrentNew();
  CUiScript script;
  const QString stem(300, u'a');
  // This path goes through the regular save dialog instead of the fake. The name has 307
  // characters, more than the 255 common file systems allow, so it must be shortened before the
  // write: 217 letters plus the 7 of ".pagora" make 224.
  script.SaveFile(dir + u'/' + stem + ".pagora");
  EXPECT_EQ(frame->SaveDocumentAs(), S_OK);
  const QString expected = dir + u'/' + QString(217, u'a') + ".pagora";
  EXPECT_TRUE(IsPackage(expected));
  QString path;
  frame->GetDocument()->GetFilePath(&path);
  // The document must remember the shortened path, or its next save would go to a name that does
  // not exist.
  EXPECT_EQ(path, expected);
}

TEST_F(DocumentCommands, SaveKeepsThePathAndEndsTheUndoHistory) {
  const QString package = SavedPackage("kept.pagora", 1);
  AddPage();
  // Makes sure there is something to undo, since otherwise the check after the save would pass
  // without the save having done anything.
  ASSERT_TRUE(frame->GetDocument()->GetUndoRedoManager()->CanUndo());
  EXPECT_TRUE(frame->OnFileSave());
  QString path;
  frame->GetDocument()->GetFilePath(&path);
  EXPECT_EQ(path, package);
  EXPECT_FALSE(frame->GetDocument()->GetUndoRedoManager()->CanUndo());
  EXPECT_FALSE(frame->GetDocument()->IsModified());
}

// A write that fails (the disk is full) leaves the old file whole and says so, also when the
// document had to be saved under a new name.
TEST_F(DocumentCommands, AFailedWriteKeepsTheOldFileAndSaysSo) {
  for (const bool mustSaveAs : {false, true}) {
    const QString package = SavedPackage(mustSaveAs ? "recovered.pagora" : "plain.pagora", 1);
    const QByteArray old = Bytes(package);
    ASSERT_FALSE(old.isEmpty());
    for (int i = 0; i < 3; ++i) AddPage();
    // Setting the same document again with the flag marks it as needing a new name, so in the
    // second round the save goes through the dialog.
    ASSERT_EQ(frame->SetDocument(frame->GetDocument(), mustSaveAs), S_OK);
    UseFakeSaveAs();
    // The fake chooses the path of the existing file, so the old contents are at stake in both
    // rounds.
    g_saveAs = {1, package};
    CBoxes boxes;
    boxes.Answer(IDOK);
    // Starts as true so that false can come only from the save itself.
    bool saved = true;
    {
      // The limit ends with the braces, so it affects the save but not later writes, such as the
      // test's own output.
      testing_support::CFileSizeLimit full(256);
      saved = frame->OnFileSave();
    }
    EXPECT_FALSE(saved) << mustSaveAs;
    EXPECT_EQ(g_saveAs.shown, mustSaveAs ? 1 : 0);
    ASSERT_EQ(boxes.seen.size(), 1u) << mustSaveAs;
    EXPECT_TRUE(boxes.seen[0].text.startsWith("Unable to save the file.")) << boxes.seen[0].text.toStdString();
    EXPECT_EQ(Bytes(package), old);
    // The added pages are still unsaved, so the document must stay modified or a later close could
    // drop them without asking.
    EXPECT_TRUE(frame->GetDocument()->IsModified());
  }
}

TEST_F(DocumentCommands, AFailedAutomaticExportTurnsItselfOffAndWarnsOnce) {
  MakeCurrentNew(2);
  IPagoraDocument* document = frame->GetDocument();
  document->SetAutoExportType(6);
  document->SetAutoExportFolder(dir + "/no such folder/notes.png");
  CBoxes boxes;
  boxes.Answer(IDOK);
  frame->RunAutoExport();
  EXPECT_EQ(document->GetAutoExportType(), 0);
  // Gives the second run a change to export, so its silence comes from the type having been set to
  // 0 and not from having nothing to do.
  AddPage();
  frame->RunAutoExport();
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text,
            "Pagora software encountered a problem with autoexport. Check the path and autoexport settings.");
  EXPECT_FALSE(QFileInfo::exists(dir + "/no such folder"));
}

TEST_F(DocumentCommands, TheAutomaticExportWritesEachTypeOncePerChange) {
  MakeCurrentNew(2);
  IPagoraDocument* document = frame->GetDocument();
  auto* pages = dynamic_cast<CPagoraDocument*>(document)->GetNotePageListModel();
  // The colour has red in its lowest byte, so 0x0000FF is pure red. The PDF check below looks for
  // it in the middle of the first page.
  for (const QString& name : pages->GetOrder()) pages->GetNotePageModel(name)->SetBackgroundColor(0x0000FF);
  QString name;
  document->GetDisplayName(&name);
  CBoxes boxes;

  // Pictures, one per page, named by the document and the page number.
  document->SetAutoExportType(6);
  document->SetAutoExportImageWidth(400);
  // The target supplies the folder alone: the name "x" does not appear in the results, which use
  // the display name, the page number and an upper-case extension.
  document->SetAutoExportFolder(dir + "/x.png");
  frame->RunAutoExport();
  const QImage first(dir + u'/' + name + "_1.PNG");
  EXPECT_EQ(first.width(), 400);
  EXPECT_TRUE(QFileInfo::exists(dir + u'/' + name + "_2.PNG"));
  // Nothing changed since: nothing written again.
  QFile::remove(dir + u'/' + name + "_1.PNG");
  frame->RunAutoExport();
  EXPECT_FALSE(QFileInfo::exists(dir + u'/' + name + "_1.PNG"));

  // The PDF holds every page as drawn.
  const QString pdf = dir + "/notes.pdf";
  // A new type and target are enough for the next run to write, although no page has changed since
  // the pictures.
  document->SetAutoExportType(4);
  document->SetAutoExportFolder(pdf);
  frame->RunAutoExport();
  platform::CProcess reader;
  // At 18 dots per inch a page of 800 by 600 points becomes a picture of 200 by 150, enough to
  // read one colour. The tool adds the page number to the prefix, hence the "pdf-*.png" below.
  ASSERT_TRUE(reader.Start({u"pdftoppm", u"-r", u"18", u"-png", pdf.toStdU16String(), (dir + "/pdf").toStdU16String()}));
  ASSERT_EQ(reader.Wait(30'000), WAIT_OBJECT_0);
  const QStringList shots = QDir(dir).entryList({"pdf-*.png"}, QDir::Files, QDir::Name);
  ASSERT_EQ(shots.size(), 2);
  const QImage shot(dir + u'/' + shots[0]);
  const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
  EXPECT_TRUE(middle.red() > 240 && middle.green() < 20 && middle.blue() < 20) << middle.name().toStdString();

  // A copy in the document format keeps the undo history.
  AddPage();
  document->SetAutoExportType(9);
  document->SetAutoExportFolder(dir + "/copy.pagora");
  frame->RunAutoExport();
  EXPECT_TRUE(IsPackage(dir + "/copy.pagora"));
  EXPECT_TRUE(document->GetUndoRedoManager()->CanUndo());

  // No presentation program: said, and the export stays as it is.
  boxes.Answer(IDOK);
  document->SetAutoExportType(8);
  frame->RunAutoExport();
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text, "You must install PowerPoint software before you can export this format.");
  // A missing program leaves the chosen type in place, unlike a target that cannot be written,
  // which sets it to 0.
  EXPECT_EQ(document->GetAutoExportType(), 8);
}

TEST_F(DocumentCommands, TheDocumentsReportsShowTheirTexts) {
  MakeCurrentNew();
  const QString caption = kViewerName;
  const struct {
    const char* what;
    // Reports that return nothing are wrapped to give -1, so one table can hold both kinds.
    std::function<int()> call;
    INT_PTR answer;
    QString caption;
    QString text;
    std::vector<QString> buttons;
    int result;  // -1: none
  } cases[] = {
      {"attach program", [this] { return frame->ConfirmAttachProgramFile("run.exe"); }, IDYES, caption,
       "The file 'run.exe' you are attaching is a program file. Programs often need to be installed. If you open this "
       "Pagora file on a different computer the attachment may not work.",
       {"Copy &Anyway", "Cancel"}, IDYES},
      {"attachment missing", [this] { frame->ReportAttachmentMissing(); return -1; }, IDOK, caption,
       "The file or shortcut you are trying to attach no longer exists.", {"OK"}, -1},
      {"overwrite, several", [this] { return frame->ConfirmOverwriteAttachment("a.txt", true); }, IDABORT, caption,
       "Your Pagora file already contains an attachment named 'a.txt'.\n\nDo you want to overwrite it?\n",
       {"&Yes", "Yes to All", "No", "No to All"}, IDABORT},
      {"overwrite, one: No", [this] { return frame->ConfirmOverwriteAttachment("a.txt", false); }, IDNO, caption,
       "Your Pagora file already contains an attachment named 'a.txt'.\n\nDo you want to overwrite it?\n",
       {"Yes", "No"}, IDCANCEL},
      {"overwrite, one: Yes", [this] { return frame->ConfirmOverwriteAttachment("b", false); }, IDYES, caption,
       "Your Pagora file already contains an attachment named 'b'.\n\nDo you want to overwrite it?\n", {"Yes", "No"},
       IDYES},
      {"name too long", [this] { frame->ReportAttachmentNameTooLong(); return -1; }, IDOK, caption,
       "The attachment name is too long. Please use a shorter name.", {"OK"}, -1},
      {"read error", [this] { frame->ReportReadError(); return -1; }, IDOK, "KAVRA Pagora",
       "Pagora software encountered an error while reading the file. Some information may be lost.", {"OK"}, -1},
      {"cannot open file", [this] { frame->ReportCannotOpenFile("x.pagora", S_OK); return -1; }, IDOK, caption,
       "Unable to open file x.pagora.", {"OK"}, -1},
      {"linked file", [this] { return frame->ReportLinkedFileMissing(); }, IDYES, caption,
       "Cannot find the linked file.", {"OK"}, IDYES},
      {"linked page", [this] { return frame->ReportLinkedPageMissing(); }, IDYES, caption,
       "Cannot find the linked page.", {"OK"}, IDYES},
      {"not copied", [this] { frame->ReportLinkFileNotCopied(); return -1; }, IDOK, caption,
       "The file cannot be copied into the Attachments tab.You might not have permission to access the file or the "
       "file could be locked.",
       {"OK"}, -1},
  };
  // A new set of boxes for each row, so a report that shows no box or more than one fails on its
  // own row and leaves no answer behind for the next.
  for (const auto& c : cases) {
    CBoxes boxes;
    boxes.Answer(c.answer);
    // The result is not always the button pressed: for a single attachment "No" comes back as
    // IDCANCEL, while with several the box's own IDABORT is passed on unchanged.
    EXPECT_EQ(c.call(), c.result) << c.what;
    ASSERT_EQ(boxes.seen.size(), 1u) << c.what;
    EXPECT_EQ(boxes.seen[0].caption, c.caption) << c.what;
    EXPECT_EQ(boxes.seen[0].text, c.text) << c.what;
    EXPECT_EQ(boxes.seen[0].buttons, c.buttons) << c.what;
  }
  // The texts that carry a code: the text first, the code after it.
  const struct {
    const char* what;
    std::function<void()> call;
    QString text;
  } coded[] = {
      {"cannot open", [this] { frame->ReportCannotOpen("y.pagora"); }, "Unable to open y.pagora."},
      {"cannot add", [this] { frame->ReportCannotAddAttachment(); },
       "Could not add the attachment into your Pagora file. We recommend that you save your changes and restart "
       "Pagora software. We apologize for any inconvenience."},
  };
  for (const auto& c : coded) {
    CBoxes boxes;
    boxes.Answer(IDOK);
    c.call();
    ASSERT_EQ(boxes.seen.size(), 1u) << c.what;
    // The text must be followed by a line break. What stands after it is the code, which is not
    // compared.
    EXPECT_TRUE(boxes.seen[0].text.startsWith(c.text + u'\n')) << boxes.seen[0].text.toStdString();
  }
  CBoxes none;
  // This report shows nothing at all, so the script must not have been asked for anything.
  frame->ReportFileNotWritable();
  EXPECT_TRUE(none.Script().Requests().empty());
}

// A link opens only as what it is: addresses only when they are web or mail addresses, and a
// program or script only after the person agreed.
TEST_F(DocumentCommands, LinksOpenOnlyAsWhatTheyAre) {
  MakeCurrentNew();
  const QString text = dir + "/notes.txt";
  testing_support::WriteFile(text.toStdString(), "notes");
  const QString program = dir + "/run.sh";
  testing_support::WriteFile(program.toStdString(), "#!/bin/sh\n");
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
  const struct {
    QString link;
    // Left empty, it means that no question may appear, which the number of boxes confirms.
    std::optional<INT_PTR> question;  // the answer to the program question, when asked
    int result;
    bool opened;
  } cases[] = {
      {"http://example.org/a", {}, 0, true},
      {"mailto:someone@example.org", {}, 0, true},
      {"telnet://example.org", {}, 1, false},
      {text, {}, 0, true},
      {program, IDNO, 0, false},  // declined: nothing more to report
      {program, IDYES, 0, true},
      {dir + "/missing.txt", {}, 1, false},
      {"attachments", {}, 1, false},
      {"attachments/none.txt", {}, 1, false},
  };
  for (const auto& c : cases) {
    // Takes the open requests in place of the shell, so no program starts. A new one for each row
    // lets the count be exactly 0 or 1.
    platform::ScopedShellRecorder shell;
    CBoxes boxes;
    if (c.question) boxes.Answer(*c.question);
    EXPECT_EQ(frame->OpenAttachment(c.link), c.result) << c.link.toStdString();
    EXPECT_EQ(boxes.seen.size(), c.question ? 1u : 0u) << c.link.toStdString();
    // The result alone cannot tell a declined program from an opened one, as both give 0. The
    // recorded requests can.
    EXPECT_EQ(shell.Requests().size(), c.opened ? 1u : 0u) << c.link.toStdString();
  }
  // A program link the document follows is asked about once, by the document, before the open.
  platform::ScopedShellRecorder shell;
  CBoxes boxes;
  // One answer is for FollowLink and one for the direct open after it. If the document and the
  // frame both asked, the first call would use up both and the count of 1 would fail.
  boxes.Answer(IDYES).Answer(IDYES);
  bool remove = false;
  EXPECT_EQ(frame->GetDocument()->FollowLink("file://" + program, &remove), 0);
  EXPECT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(shell.Requests().size(), 1u);
  // The agreement was for that open only.
  boxes.seen.clear();
  EXPECT_EQ(frame->OpenAttachment(program), 0);
  EXPECT_EQ(boxes.seen.size(), 1u);
}

TEST_F(DocumentCommands, NewMakesAFreshDocumentAndCloseAsksOnce) {
  MakeCurrentNew();
  IPagoraDocument* first = frame->GetDocument();
  // Turns the question off so that the New command can be seen turning it on again.
  frame->ConfirmOlderFormat();
  ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 57600, 0);
  EXPECT_NE(frame->GetDocument(), first);
  EXPECT_TRUE(frame->AsksOlderFormat());
  AddPage();
  CBoxes boxes;
  boxes.Answer(IDCANCEL);
  // A cancelled close must also take back the closing state, or the window would go on as if it
  // were about to end.
  EXPECT_FALSE(frame->CloseApplication(true));
  EXPECT_FALSE(frame->IsClosing());
  EXPECT_EQ(boxes.seen.size(), 1u);
}

}  // namespace

namespace {

TEST_F(DocumentCommands, ExportImageFilesWritesAPicturePerPage) {
  MakeCurrentNew(2);
  // These settings fill the dialog beforehand, so confirming it unchanged exports to the test's
  // folder at a width of 200.
  AppSettings().lastExportFolder = dir;
  AppSettings().imageWidth = 200;
  QString name;
  frame->GetDocument()->GetDisplayName(&name);
  {
    CUiScript script;
    script.Dialog(IDOK);  // the dialog's own folder, type and size
    ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 568, 0);
  }
  // The extension is in lower case here but in upper case in the automatic export, which matters
  // on a file system that distinguishes case.
  EXPECT_EQ(QImage(dir + u'/' + name + "_1.png").width(), 200);
  EXPECT_TRUE(QFileInfo::exists(dir + u'/' + name + "_2.png"));
}

}  // namespace

namespace {

// Time-stamped PDFs: one per run, named by the title and the time, in the target's folder.
TEST_F(DocumentCommands, TimeStampedPdfsAreNamedByTitleAndTime) {
  MakeCurrentNew();
  IPagoraDocument* document = frame->GetDocument();
  document->SetAutoExportType(5);
  // The file name in the target is not used: the PDF goes into its folder under a name built from
  // the title and the time.
  document->SetAutoExportFolder(dir + "/ignored name.pdf");
  frame->RunAutoExport();
  QString title;
  document->GetTitle(&title);
  const QStringList written = QDir(dir).entryList({"*.pdf"}, QDir::Files);
  ASSERT_EQ(written.size(), 1);
  // The title is escaped because it may hold characters with a meaning in a pattern. A matching
  // name looks like "Title (Jan 05 - 14:03:09).pdf".
  EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(title) +
                                 R"( \([A-Z][a-z]{2} \d\d - \d\d:\d\d:\d\d\)\.pdf$)")
                  .match(written[0])
                  .hasMatch())
      << written[0].toStdString();
}

}  // namespace

namespace {

bool HasButton(const CBox& box, const QString& text) {
  // The texts must be equal, including the ampersand of a shortcut key: "&Yes" does not match
  // "Yes".
  return std::find(box.buttons.begin(), box.buttons.end(), text) != box.buttons.end();
}

// Mail Recipient never saves behind the teacher's back: a changed lesson is saved and sent, sent
// as it was last saved (the file untouched, the changes kept), or not sent; an unchanged one goes
// at once, and an untitled one is saved first or not sent.
TEST_F(DocumentCommands, MailRecipientAsksBeforeSavingAChangedLesson) {
  // Collects the messages instead of sending them. It has to stay in scope for the whole test,
  // since the counts add up over all the steps.
  platform::mail::CRecordingMailProvider provider;
  const QString path = SavedPackage("lesson.pagora", 1);
  // The order matters. Cancel and "Send Last Saved" leave the document modified, and the last row
  // saves it, which gives the unchanged document that the next step needs.
  const struct {
    INT_PTR answer;
    bool sent;
    bool written;
  } cases[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
  for (const auto& c : cases) {
    const QByteArray before = Bytes(path);
    const size_t messages = provider.Messages().size();
    AddPage();
    CBoxes boxes;
    boxes.Answer(c.answer);
    ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 30375, 0);
    ASSERT_EQ(boxes.seen.size(), 1u) << c.answer;
    EXPECT_TRUE(HasButton(boxes.seen[0], "Send Last Saved"));
    EXPECT_TRUE(HasButton(boxes.seen[0], "Cancel"));
    EXPECT_EQ(provider.Messages().size(), messages + (c.sent ? 1 : 0)) << c.answer;
    EXPECT_EQ(Bytes(path) != before, c.written) << c.answer;
    EXPECT_EQ(frame->GetDocument()->IsModified(), !c.written) << c.answer;
    // The attachment is the lesson's own file, also when the last saved state is sent, so no
    // second copy is made for the mail.
    if (c.sent) EXPECT_EQ(provider.Messages().back().attachments.at(0).path, path);
  }
  CBoxes none;
  ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 30375, 0);
  EXPECT_TRUE(none.seen.empty());
  // One message came from "Send Last Saved", one from saving and sending, and one from the
  // unchanged lesson: 3. The cancelled one added none.
  EXPECT_EQ(provider.Messages().size(), 3u);

  MakeCurrentNew();
  CBoxes untitled;
  untitled.Answer(IDCANCEL);
  ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 30375, 0);
  ASSERT_EQ(untitled.seen.size(), 1u);
  // A lesson without a file has no saved state to send, so that button must be missing.
  EXPECT_FALSE(HasButton(untitled.seen[0], "Send Last Saved"));
  EXPECT_EQ(provider.Messages().size(), 3u);
}

}  // namespace

namespace {

// Runs an outside program to its end; false when it is not there or fails.
bool RunProgram(const QString& program, const QStringList& arguments, QString* output = nullptr,
                int timeoutMs = 60'000) {
  QProcess process;
  process.start(program, arguments);
  // The wait also returns false when the program could not be started or ran out of time. A crash
  // and a non-zero exit code are told apart from success afterwards. The output is left untouched
  // in all these cases.
  if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return false;
  if (output) *output = QString::fromUtf8(process.readAllStandardOutput());
  return true;
}
// What it prints; empty when it fails.
QString Output(const QString& program, const QStringList& arguments) {
  QString output;
  RunProgram(program, arguments, &output);
  return output;
}

// A colour class for comparing pictures drawn by different programs: red, green, blue, or other.
int ColourClass(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  // The wide margins absorb differences in smoothing and colour handling. The lesson's green (0,
  // 200, 0) gives 2, while white, black text and blended edges give 0, which counts as agreement
  // when both pictures have it.
  if (r > 180 && g < 90 && b < 90) return 1;
  if (g > 150 && r < 90 && b < 90) return 2;
  if (b > 180 && r < 90 && g < 90) return 3;
  return 0;
}

// The share of grid points where the two pictures (scaled to one size) agree in colour class.
double Agreement(const QImage& a, const QImage& b) {
  // Scaling ignores the proportions, so pictures of different sizes can be compared point by
  // point. The grid has 37 rows of 50 points, 1850 in all, so a share above 0.95 lets at most 92
  // points differ.
  const QImage left = a.scaled(200, 150), right = b.scaled(200, 150);
  int same = 0, all = 0;
  for (int y = 2; y < 150; y += 4)
    for (int x = 2; x < 200; x += 4, ++all) same += ColourClass(left.pixel(x, y)) == ColourClass(right.pixel(x, y));
  return all ? static_cast<double>(same) / all : 0;
}

class ExportCommands : public DocumentCommands {
 protected:
  // Two pages: the first red with a blue rectangle, a green picture and a line of text.
  void MakeLesson() {
    MakeCurrentNew(2);
    auto* document = dynamic_cast<CPagoraDocument*>(frame->GetDocument());
    auto* pages = document->GetNotePageListModel();
    CNotePageModel* first = pages->GetNotePageModel(pages->GetOrder().at(0));
    first->SetBackgroundColor(0x0000FF);
    ITempFileManager* files = document->GetTempFileManager();
    QImage green(60, 40, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(green.save(dir + "/green.png"));
    CTrustedPicturePaths trusted;
    for (const std::string& svg :
         {std::string(
              R"(<rect x="400" y="100" width="200" height="150" stroke="#0000ff" stroke-width="2" fill="#0000ff"/>)"),
          R"(<image x="100" y="300" width="240" height="160" xlink:href=")" + (dir + "/green.png").toStdString() +
              R"("/>)"}) {
      IAnnotation4Base* object = nullptr;
      ASSERT_EQ(ParseAnnotationFromSvgText(svg, files, &object), S_OK) << svg;
      // Registering gives the id that the insertion needs. The reference received from the parser
      // is released afterwards, because the page model has the object by then.
      first->InsertAnnotationId(first->RegisterAnnotation(object), -1);
      object->Release();
    }
    // A highlighter across the rectangle, which must not hide it in a PDF.
    IAnnotation4Base* marker = CreateAnnotationOfKind(ANNKIND_HIGHLIGHTER, files);
    // The line runs from x 380 to 620 at height 175 and so crosses the whole rectangle, which
    // spans 400 to 600 across and 100 to 250 down.
    marker->SetPoints({{380, 175}, {620, 175}});
    marker->SetProperty(CColorProp(ANNPROP_COLOR, 0x00FFFF));
    marker->SetProperty(CLongProp(ANNPROP_LINE_WIDTH, 20));
    first->InsertAnnotationId(first->RegisterAnnotation(marker), -1);
    marker->Release();
    IAnnotation4Base* text =
        CreateTextAnnotation(QStringLiteral("Vector words"),
                             CFontInfo(QStringLiteral("Arial"), 0, 28, false, false, false, 0), files, 300, 50, true);
    text->Offset(420, 400);
    first->InsertAnnotationId(first->RegisterAnnotation(text), -1);
    text->Release();
  }
  void Choose(UINT command, const QString& path) {
    // The path is queued before the command is sent, because SendMessage returns only after the
    // command and its dialog are done. An empty path cancels the dialog.
    CUiScript script;
    script.SaveFile(path);
    ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, command, 0);
  }
  QImage FirstPage() {
    IPageListModel* pages = frame->GetDocument()->GetPageListModel();
    QString name;
    pages->GetPageNameAt(0, &name);
    const QString path = dir + "/page.png";
    // The program's own drawing at 800 by 600 is the reference for the exported pages. Another
    // call overwrites the same file.
    EXPECT_EQ(pages->GetPageModel(name)->ExportPageImage(CFilePath(path), 800, 600, false), S_OK);
    return QImage(path);
  }
};

class CRecordedState : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on; }
  // Starts as neither TRUE nor FALSE, so a command whose state was never set does not pass for an
  // enabled one.
  BOOL enabled = -1;
};

TEST_F(ExportCommands, TheExportsAreOfferedWithALessonAndRunThroughTheirDialogs) {
  MakeLesson();
  for (UINT id : {562u, 565u, 566u, 567u}) {
    CRecordedState state;
    state.m_nID = id;
    // TRUE disables a command that has no handler, so seeing it enabled proves that a handler
    // exists and accepts it.
    state.DoUpdate(frame, TRUE);
    EXPECT_EQ(state.enabled, TRUE) << id;
  }
  // The web lesson copies the installation's support files beside its pages.
  AppSettings().installFolder = dir + "/program";
  for (const char* file :
       {"svgcheck.js", "svgcheck.vbs", "coredrawing.xml", "images/ArrowUp.gif", "images/ArrowUpDisabled.gif",
        "images/ArrowDown.gif", "images/ArrowDownDisabled.gif", "images/ArrowLeft.gif", "images/ArrowLeftDisabled.gif",
        "images/ArrowRight.gif", "images/ArrowRightDisabled.gif", "images/header_logo.gif"}) {
    const QString path = dir + "/program/Data/" + QString::fromLatin1(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The contents do not matter here, as the test checks the export's page and not the copied
    // files.
    testing_support::WriteFile(path.toStdString(), "x");
  }
  Choose(567, dir + "/web/lesson.html");
  EXPECT_TRUE(QFileInfo::exists(dir + "/web/lesson.html"));
  AppSettings().installFolder.clear();
  Choose(562, dir + "/page.galleryitem");
  EXPECT_TRUE(IsPackage(dir + "/page.galleryitem"));
  // No PDF has been written in this test so far, so an empty listing shows that the cancelled
  // export left nothing.
  Choose(565, QString());  // cancelled: nothing written
  EXPECT_TRUE(QDir(dir).entryList({"*.pdf"}).isEmpty());
}

// The PDF is drawn, not pictured: its texts are text, it holds no page pictures (only the lesson's
// own picture), each page is the page's size, and its title is the lesson's.
TEST_F(ExportCommands, ThePdfHasVectorPagesWithTextAndTheLessonsTitle) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler's tools are not installed";
  MakeLesson();
  const QString pdf = dir + "/lesson.pdf";
  Choose(565, pdf);
  ASSERT_TRUE(QFileInfo::exists(pdf));
  EXPECT_TRUE(Output("pdftotext", {pdf, "-"}).contains("Vector words"));
  QString title;
  frame->GetDocument()->GetTitle(&title);
  const QString info = Output("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(title) + "\n")))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+800 x 600 pts"))) << info.toStdString();
  const QStringList images = Output("pdfimages", {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts);
  // pdfimages prints two header lines and one line per picture, so 3 means the green picture
  // alone. A page or highlighter drawn as a bitmap would add a line.
  EXPECT_EQ(images.size(), 3) << "two header lines and the green picture: " << images.join(u'|').toStdString();
  ASSERT_TRUE(RunProgram("pdftoppm", {"-r", "36", "-png", "-f", "1", "-l", "1", pdf, dir + "/pdf"}));
  const QImage shown(dir + "/pdf-1.png");
  EXPECT_GT(Agreement(shown, FirstPage()), 0.95);
  // The point (500, 175) of the page lies inside the rectangle and under the highlighter. At 36
  // dots per inch the picture is 400 by 300, which gives pixel (250, 87). An opaque yellow would
  // have almost no blue there.
  const QRgb marked = shown.pixel(shown.width() * 500 / 800, shown.height() * 175 / 600);
  EXPECT_GT(qBlue(marked), 60) << "the highlighter hides the rectangle: " << std::hex << marked;
}

// Our presentation program, started as the viewer starts it, takes the export; LibreOffice opens
// the file with one slide per page that looks like the page.
TEST_F(ExportCommands, PowerPointWritesAPresentationThatLibreOfficeShowsLikeThePages) {
  MakeLesson();
  {
    CBoxes boxes;
    // Only a message is expected, so no save path is queued.
    boxes.Answer(IDOK);
    ::SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 566, 0);  // not started yet: said, and no dialog
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "You must install PowerPoint software before you can export this format.");
  }
  // The handle is kept to the end of the test so that the program stays available while the export
  // runs.
  const std::shared_ptr<void> program = exchange.exports.startPresentationProgram();
  ASSERT_TRUE(program);
  const QString pptx = dir + "/lesson.pptx";
  Choose(566, pptx);
  ASSERT_TRUE(IsPackage(pptx));
  const QString office = QStandardPaths::findExecutable("soffice");
  // The skip comes after the package check, so the export itself is still tested on a machine
  // without LibreOffice.
  if (office.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the slides are not compared";
  // A profile of its own keeps this run apart from a LibreOffice that is already open, which could
  // otherwise take over the request.
  QTemporaryDir profile;
  RunProgram(
      office,
      {"-env:UserInstallation=file://" + profile.path(), "--headless", "--convert-to", "pdf", "--outdir", dir, pptx},
      nullptr, 180'000);
  const QString pdf = dir + "/lesson.pdf";
  ASSERT_TRUE(QFileInfo::exists(pdf));
  EXPECT_TRUE(Output("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\n")));
  EXPECT_TRUE(Output("pdftotext", {pdf, "-"}).contains("Vector words"));
  ASSERT_TRUE(RunProgram("pdftoppm", {"-r", "36", "-png", "-f", "1", "-l", "1", pdf, dir + "/slide"}));
  // The limit is lower than for the direct PDF because the slides pass through a second program
  // before they are drawn: up to 184 of the 1850 points may differ.
  EXPECT_GT(Agreement(QImage(dir + "/slide-1.png"), FirstPage()), 0.9);
}

}  // namespace

namespace {

// A page copied for other programs leaves its scratch files (its gallery item and its picture)
// only while the viewer runs.
TEST_F(DocumentCommands, ACopiedPagesScratchFilesGoWhenTheViewerEnds) {
  MakeCurrentNew();
  IPageListModel* pages = frame->GetDocument()->GetPageListModel();
  QString name;
  pages->GetPageNameAt(0, &name);
  IDataObject* data = nullptr;
  ASSERT_EQ(CreateDataObjectForPages(pages->GetPageModel(name), &data), S_OK);
  ASSERT_EQ(SetClipboardDataObject(data), S_OK);
  std::vector<QString> files;
  ASSERT_EQ(GetDroppedFiles(data, &files), S_OK);
  // The paths are collected while the data object is still held, because they cannot be asked for
  // after the release.
  files.push_back(GetPreviewPngPath(data));
  data->Release();
  // The test has given up its reference, but the clipboard still holds the object, so the files
  // must still be there. This also proves that their later absence is the work of the close.
  for (const QString& file : files) ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_TRUE(frame->CloseApplication(false));
  for (const QString& file : files) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_EQ(ClipboardHolder(), nullptr);
  MSG msg;  // the quit the close posted is not for the tests that follow
  // PM_REMOVE also takes the quit message off the queue, so the loop ends with an empty queue for
  // this thread.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace
