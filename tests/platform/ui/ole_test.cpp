// The OLE clipboard and drag and drop: our data object on the clipboard, read back in this
// process and as mime data, flushed; drags from one window to another with each effect, through
// the scripted drop and through the Qt drag events another program's drop brings.
#include "platform/ui/ole.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/mime_data_object.h"
#include "platform/ui/controls/rich_edit.h"
#include "support/data_objects.h"
#include "support/ui_test.h"

namespace {

using testing_support::WidgetOf;

// A target that chooses as the program's targets do: Ctrl copies, Shift moves, both link, nothing
// held moves; near its top edge it also scrolls.
class CTarget final : public CUnknownImpl<IDropTarget> {
 public:
  std::vector<std::string> calls;
  // These pointers hold no reference. They serve for comparison, or for use while the drag's owner
  // still keeps the object alive.
  IDataObject* entered = nullptr;
  IDataObject* dropped = nullptr;
  std::vector<QString> files;
  POINTL lastPoint{};
  DWORD refuse = 0;  // key states that get no effect

  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    calls.push_back("enter");
    entered = data;
    return Choose(keys, point, effect);
  }
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override {
    calls.push_back("over");
    return Choose(keys, point, effect);
  }
  HRESULT DragLeave() override {
    calls.push_back("leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    calls.push_back("drop");
    dropped = data;
    // The files are read during the drop itself, so the list stays valid whatever happens to the
    // data object afterwards.
    files = testing_support::DroppedFiles(data);
    return Choose(keys, point, effect);
  }

 private:
  // On entry effect holds what the source allows, on return what the target takes. Nothing held
  // means a move, so if only a copy is allowed the two have no bit in common and only the scroll
  // bit is left. That bit is always added, which lets the tests check that it is kept out of the
  // drag's result.
  HRESULT Choose(DWORD keys, POINTL point, DWORD* effect) {
    lastPoint = point;
    const bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT;
    DWORD wanted = ctrl && shift ? DROPEFFECT_LINK : ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    if ((keys & ~MK_LBUTTON) == refuse && refuse) wanted = DROPEFFECT_NONE;
    *effect = (*effect & wanted) | DROPEFFECT_SCROLL;
    return S_OK;
  }
};

class CSource final : public CUnknownImpl<IDropSource> {
 public:
  // Collects the effects reported during the drag; the last must equal the effect the drag ends
  // with.
  std::vector<DWORD> feedback;
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Escape is checked before the button, so a drag that is cancelled while the button goes up
    // still counts as cancelled.
    if (escape) return DRAGDROP_S_CANCEL;
    // As long as the left button is down the drag goes on; letting go is what drops.
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD effect) override {
    feedback.push_back(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
};

// A data object of files, text and a private format.
CGlobalDataObject* MakeData() {
  // The object is returned with its creator's reference, which the caller must take over, as Held
  // does.
  auto* data = new CGlobalDataObject();
  HGLOBAL files = CreateDropFilesBlock({QStringLiteral("/tmp/one.png"), QStringLiteral("/tmp/two words.txt")});
  STGMEDIUM medium{TYMED_HGLOBAL, files, nullptr};
  FORMATETC etc;
  etc.cfFormat = CF_HDROP;
  // TRUE hands the block over to the data object, which frees it later; freeing it here as well
  // would release it twice.
  data->SetData(&etc, &medium, TRUE);
  const QString text = QStringLiteral("caf\u00e9");
  // The size is in bytes and includes the terminator: four characters plus one, times two, makes
  // 10.
  data->SetBytes(CF_UNICODETEXT, text.utf16(), (text.size() + 1) * 2);
  const std::string privateBytes = "<svg>objects</svg>";
  // The terminating zero is stored too, because PrivateBytes reads the block back as a
  // zero-terminated string.
  data->SetBytes(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"PGR_PRIVATE_CLIPBOARD")), privateBytes.c_str(),
                 privateBytes.size() + 1);
  return data;
}

QByteArray PrivateBytes(IDataObject* object) {
  std::vector<BYTE> bytes;
  // The format is looked up by name, and registering the same name again gives the same number, so
  // no id has to be shared with MakeData.
  if (!GetDataObjectBytes(object, static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"PGR_PRIVATE_CLIPBOARD")), &bytes))
    return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()));
}

// The creator's reference, held.
template <class T>
CComPtr<T> Held(T* object) {
  CComPtr<T> held;
  // Attach takes over the existing reference without adding one. Building the pointer from the
  // object directly would add a second, and the object would never be freed.
  held.Attach(object);
  return held;
}

// The window "to" has a drop target, "from" has none, and "child" lies inside "to" without one of
// its own, so the tests can tell a direct hit, a miss and a drop passed up to an ancestor apart.
class Ole : public testing_support::UiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(from.CreateTopLevel(RECT{0, 0, 200, 200}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(to.CreateTopLevel(RECT{300, 0, 600, 300}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(child.CreateChild(&to, RECT{10, 10, 100, 100}, 7));
    // The fixture keeps the creator's reference until TearDown, so tests can read the target's
    // records whatever the registration does with its own.
    target = new CTarget();
    ASSERT_EQ(RegisterDragDrop(to.GetSafeHwnd(), target), S_OK);
  }
  void TearDown() override {
    // The registration is revoked while its window still exists, and only then does the fixture
    // give up its reference to the target.
    RevokeDragDrop(to.GetSafeHwnd());
    target->Release();
    from.DestroyWindow();
    to.DestroyWindow();
    UiTest::TearDown();
  }
  testing_support::CRecordingWnd from, to, child;
  CTarget* target = nullptr;
};

TEST_F(Ole, RegisteringTwiceOrOnNoWindowFails) {
  // A second registration is refused even for the same target; it does not replace the first.
  EXPECT_EQ(RegisterDragDrop(to.GetSafeHwnd(), target), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RegisterDragDrop(nullptr, target), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RevokeDragDrop(from.GetSafeHwnd()), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(Ole, ADragFromOneWindowDropsInAnotherWithTheEffectTheTargetChooses) {
  // allowed is what the source offers, keys what is held, and effect what the drag must report.
  // With copy and move allowed, Ctrl makes the target want a copy, so the result is a copy. When
  // nothing fits, the result is still DRAGDROP_S_DROP and only the effect says that nothing was
  // taken, so a caller must look at both.
  struct Case {
    DWORD allowed;
    DWORD keys;
    HRESULT result;
    DWORD effect;
  };
  const Case cases[] = {
      {DROPEFFECT_COPY | DROPEFFECT_MOVE, 0, DRAGDROP_S_DROP, DROPEFFECT_MOVE},
      {DROPEFFECT_COPY | DROPEFFECT_MOVE, MK_CONTROL, DRAGDROP_S_DROP, DROPEFFECT_COPY},
      {DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, MK_CONTROL | MK_SHIFT, DRAGDROP_S_DROP, DROPEFFECT_LINK},
      {DROPEFFECT_COPY, 0, DRAGDROP_S_DROP, DROPEFFECT_NONE},  // move wanted, only copy allowed
      {DROPEFFECT_COPY | DROPEFFECT_MOVE, MK_SHIFT, DRAGDROP_S_DROP, DROPEFFECT_MOVE},
  };
  auto data = Held(MakeData());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "allowed " << c.allowed << " keys " << c.keys);
    // Each case gets a new source so that its feedback starts empty; the target is shared, so its
    // calls are cleared by hand.
    auto source = Held(new CSource());
    target->calls.clear();
    // Dropped on the child: the nearest registered ancestor takes it.
    CDragScript script({{child.GetSafeHwnd(), POINT{320, 20}, c.keys}});
    // The starting value is one no case expects, so an effect that was never written would be
    // noticed.
    DWORD effect = 0xFF;
    EXPECT_EQ(DoDragDrop(data.Get(), source.Get(), c.allowed, &effect), c.result);
    EXPECT_EQ(effect, c.effect) << "the scroll bit is the target's own, never a result";
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "over", "drop"}));
    EXPECT_EQ(target->dropped, data.Get()) << "in this process the very object arrives";
    EXPECT_EQ(target->files, (std::vector<QString>{"/tmp/one.png", "/tmp/two words.txt"}));
    // The point is in screen coordinates: "to" starts at 300 and the child 10 further in, so 320
    // lies 10 pixels inside the child and arrives unchanged.
    EXPECT_EQ(target->lastPoint.x, 320);
    ASSERT_FALSE(source->feedback.empty());
    EXPECT_EQ(source->feedback.back(), c.effect);
  }
}

TEST_F(Ole, EscapeCancelsAndAWindowWithoutTargetGetsNothing) {
  auto data = Held(MakeData());
  auto source = Held(new CSource());
  // The script answers two drags: the first hovers over the target and then presses Escape, the
  // second lets go over the window without a target.
  CDragScript script({{to.GetSafeHwnd(), POINT{310, 10}, 0, true}, {from.GetSafeHwnd(), POINT{10, 10}, 0}});
  DWORD effect = 0;
  EXPECT_EQ(DoDragDrop(data.Get(), source.Get(), DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  // The target had already been entered, so a cancelled drag must tell it to leave and must not
  // drop.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "over", "leave"}));
  // Letting go over a window without a target still counts as a drop; only the empty effect shows
  // that nobody took the data.
  EXPECT_EQ(DoDragDrop(data.Get(), source.Get(), DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  // With no answer left the drag ends as cancelled, and the script counts it as unanswered.
  EXPECT_EQ(DoDragDrop(data.Get(), source.Get(), DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(script.Unanswered(), 1);
}

TEST_F(Ole, AnotherProgramsDropArrivesAsQtEventsWithItsFilesAndPicture) {
  QWidget* widget = WidgetOf(to.GetSafeHwnd());
  // Nothing in the fixture turns this on for the widget itself, so registering the target must
  // have done it; Qt sends no drag events to a widget that does not accept drops.
  ASSERT_TRUE(widget->acceptDrops());
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.png"))});
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  mime.setImageData(picture);
  const QPointF at(50, 40);
  // Copy and move are both on offer and Ctrl is held, so the target's rule picks the copy.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(widget, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  ASSERT_NE(target->entered, nullptr);
  HGLOBAL dib = nullptr;
  {
    FORMATETC etc;
    // The source offered a Qt image, not a bitmap block; asking for CF_DIB checks the conversion,
    // and the header must give the picture's width of 4.
    etc.cfFormat = CF_DIB;
    STGMEDIUM medium;
    ASSERT_EQ(target->entered->GetData(&etc, &medium), S_OK);
    CGlobalLock locked(medium.hGlobal);
    EXPECT_EQ(locked.Get<BITMAPINFOHEADER>()->biWidth, 4);
    dib = medium.hGlobal;
    ReleaseStgMedium(&medium);
  }
  (void)dib;
  // Without a modifier the same target now prefers the move, which shows that the choice is made
  // anew on every move and not kept from the entry.
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(move.dropAction(), Qt::MoveAction);
  // Only a copy is offered while the target wants a move, so the event stays unaccepted. The
  // target's Drop runs all the same, which is why the files can be checked below.
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  EXPECT_FALSE(drop.isAccepted()) << "the target wants a move; only copy was offered";
  EXPECT_EQ(target->files, (std::vector<QString>{"/tmp/dropped.png"}));
  EXPECT_NE(target->dropped, nullptr);
  // Qt gives positions relative to the widget, the target gets screen coordinates, so the expected
  // point has to be mapped first.
  const QPoint screen = widget->mapToGlobal(at.toPoint());
  EXPECT_EQ(target->lastPoint.x, screen.x());
  EXPECT_EQ(target->lastPoint.y, screen.y());
  EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "over", "drop"}));
}

TEST_F(Ole, TheClipboardHoldsOurObjectUntilFlushedThenItsRenderedFormats) {
  auto data = Held(MakeData());
  ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
  EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_OK);
  IDataObject* read = nullptr;
  ASSERT_EQ(OleGetClipboard(&read), S_OK);
  EXPECT_EQ(read, data.Get()) << "private formats stay exact in this process";
  // OleGetClipboard returns a reference that belongs to the caller, so each successful read needs
  // a Release.
  read->Release();

  // What other programs see.
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), QStringLiteral("caf\u00e9"));
  EXPECT_EQ(mime->urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/one.png")),
                                       QUrl::fromLocalFile(QStringLiteral("/tmp/two words.txt"))}));
  // The list has one encoded URL per line, ended by CR and LF, and the space in the second name
  // becomes %20.
  EXPECT_EQ(QString::fromUtf8(mime->data(QStringLiteral("text/uri-list"))),
            QStringLiteral("file:///tmp/one.png\r\nfile:///tmp/two%20words.txt\r\n"));

  // Flushing stores the rendered formats and lets go of the object. The data can still be read,
  // but through a different object, as the next checks show.
  ASSERT_EQ(OleFlushClipboard(), S_OK);
  EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_FALSE);
  ASSERT_EQ(OleGetClipboard(&read), S_OK);
  EXPECT_NE(read, data.Get());
  EXPECT_EQ(PrivateBytes(read), QByteArray("<svg>objects</svg>")) << "by name, as another of our processes reads it";
  EXPECT_EQ(testing_support::DroppedFiles(read).size(), 2u);
  std::vector<CLIPFORMAT> offered;
  for (const FORMATETC& f : OfferedFormats(read)) offered.push_back(f.cfFormat);
  // MakeData never set CF_TEXT, so its presence shows that plain text is offered on the strength
  // of the Unicode text.
  EXPECT_NE(std::find(offered.begin(), offered.end(), CF_TEXT), offered.end());
  EXPECT_NE(std::find(offered.begin(), offered.end(), CF_HDROP), offered.end());
  read->Release();

  // Another program takes the clipboard: ours is let go.
  ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
  // Setting text through Qt stands in for another program taking over the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("theirs"));
  EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_FALSE);
  // Passing null empties the clipboard only while it still holds our object, so the foreign text
  // must survive.
  EXPECT_EQ(OleSetClipboard(nullptr), S_OK);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("theirs")) << "not ours to empty";
}

TEST_F(Ole, ARichEditPastesTextPutOnTheOleClipboard) {
  CRichEditCtrl edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, RECT{0, 0, 100, 50}, &from, 155));
  edit.SetWindowText(QStringLiteral("ab"));
  // An empty selection at 1 puts the caret between the two letters, so the pasted sign must land
  // there and replace nothing.
  edit.SetSel(1, 1);
  auto data = Held(new CGlobalDataObject());
  const QString symbol = QStringLiteral("\u2260");
  data->SetBytes(CF_UNICODETEXT, symbol.utf16(), (symbol.size() + 1) * 2);
  ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
  edit.Paste();
  // Takes the object off the clipboard again so that it does not reach into the next test.
  OleSetClipboard(nullptr);
  EXPECT_EQ(edit.GetWindowText(), QStringLiteral("a\u2260b"));
}

}  // namespace

namespace {

// Copies the bytes into a new movable block. The lock ends with the function, so the caller gets
// the block unlocked and ready to hand over; once SetClipboardData accepts it, the clipboard owns
// it.
HGLOBAL Block(const void* bytes, size_t count) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count);
  CGlobalLock locked(block);
  std::memcpy(locked.Get(), bytes, count);
  return block;
}

TEST_F(Ole, TheWin32ClipboardCallsWorkOnTheSameClipboard) {
  EXPECT_FALSE(EmptyClipboard()) << "not open";
  ASSERT_TRUE(OpenClipboard(to.GetSafeHwnd()));
  EXPECT_FALSE(OpenClipboard(from.GetSafeHwnd())) << "open already";
  ASSERT_TRUE(EmptyClipboard());
  const QString text = QStringLiteral("plain");
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, Block(text.utf16(), (text.size() + 1) * 2)), nullptr);
  const UINT rtf = RegisterClipboardFormatW(u"Rich Text Format");
  // The text has 13 characters, and the fourteenth byte is the terminator that the read below
  // depends on.
  EXPECT_NE(SetClipboardData(rtf, Block("{\\rtf1 plain}", 14)), nullptr);
  // The value is no real handle, so this format must be refused without the handle being used as
  // memory.
  EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, reinterpret_cast<HANDLE>(0x1234)), nullptr) << "no global block";
  ASSERT_TRUE(CloseClipboard());

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  // After the close, Qt sees the same contents, so both interfaces work on one clipboard and not
  // on a copy each.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 plain}"));

  ASSERT_TRUE(OpenClipboard(nullptr));
  // The block still belongs to the clipboard; the reader may lock and copy it but must not free
  // it.
  auto read = static_cast<HGLOBAL>(GetClipboardData(rtf));
  ASSERT_NE(read, nullptr);
  // The temporary lock lasts until the end of the statement, long enough for the QByteArray to
  // copy the text up to its terminator.
  EXPECT_EQ(QByteArray(CGlobalLock(read).Get<const char>()), QByteArray("{\\rtf1 plain}"));
  EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
  EXPECT_TRUE(CloseClipboard());
  // Closing works once per opening; a second call finds nothing open and fails.
  EXPECT_FALSE(CloseClipboard());
}

}  // namespace
