// The plain properties window over a started gallery: what it shows, its keys (Tab order, Enter,
// Escape), Apply writing the item's package and the collection's manifest, the keyword lines, and
// Apply waiting for the gallery lock another thread holds.
#include "gallery/pane/dialogs/gallery_item_properties.h"

#include <atomic>
#include <thread>

#include "gallery_dialogs_fixture.h"

namespace {

using gallery_dialogs_test::GalleryDialogsTest;
using Dlg = CGalleryItemProperties;

class GalleryItemPropertiesTest : public GalleryDialogsTest {
 protected:
  static int FocusId() { return GetDlgCtrlID(GetFocus()); }
  static bool Enabled(const Dlg& d, int id) { return IsWindowEnabled(GetDlgItem(d.m_hWnd, id)) != FALSE; }
  static QString Title(const CGalleryObject* node) { return QString::fromUtf16(CGalleryObject::GetTitleText(node)); }
};

TEST_F(GalleryItemPropertiesTest, TabOrderAndApplyWriteThePackageAndTheManifest) {
  CGalleryItem* item = AddItem(u"cat.galleryitem", u"Cat", {u"pet", u"animal"});
  Dlg props({}, &m_owner);
  props.Open(item);
  ASSERT_TRUE(props.IsOpen());
  EXPECT_EQ(props.GetDlgItemText(Dlg::kTitleId), u"Cat"_qs);
  EXPECT_EQ(props.GetDlgItemText(Dlg::kKeywordsId), u"pet\r\nanimal\r\n"_qs);
  EXPECT_EQ(props.GetDlgItemText(Dlg::kKeywordsLabelId).remove(u'&'), u"Keywords (one per line):"_qs);
  EXPECT_FALSE(Enabled(props, Dlg::kApplyId));

  // Tab goes round the fields and buttons; Apply takes its turn once something changed.
  const auto tabOrder = [&] {
    SetFocus(GetDlgItem(props.m_hWnd, Dlg::kTitleId));
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
      Key(GetFocus(), Qt::Key_Tab);
      order.push_back(FocusId());
    }
    return order;
  };
  EXPECT_EQ(tabOrder(), (std::vector<int>{Dlg::kKeywordsId, IDOK, IDCANCEL, Dlg::kTitleId, Dlg::kKeywordsId}));
  props.SetDlgItemText(Dlg::kTitleId, u"Tiger"_qs);
  props.SetDlgItemText(Dlg::kKeywordsId, u"cat\r\nstripes\r\n"_qs);
  ASSERT_TRUE(Enabled(props, Dlg::kApplyId));
  EXPECT_EQ(tabOrder(), (std::vector<int>{Dlg::kKeywordsId, IDOK, IDCANCEL, Dlg::kApplyId, Dlg::kTitleId}));
  SetFocus(GetDlgItem(props.m_hWnd, Dlg::kApplyId));
  Key(GetFocus(), Qt::Key_Return);  // a focused button is pressed
  EXPECT_FALSE(Enabled(props, Dlg::kApplyId));
  EXPECT_TRUE(props.IsOpen());
  EXPECT_EQ(m_observer.events, std::vector<int>{kGalleryEventNodeChanged});
  EXPECT_EQ(Title(item), u"Tiger"_qs);

  CReread reread;
  const CGalleryItem* onDisk = RereadItem(reread, u"cat.galleryitem");
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(Title(onDisk), u"Tiger"_qs);
  ASSERT_EQ(onDisk->metadata->keywords->GetCount(), 2);
  EXPECT_EQ(QString::fromUtf16(onDisk->metadata->keywords->GetTextAt(1)), u"stripes"_qs);
  EXPECT_EQ(PackageTitle(item), u"Tiger"_qs);
}

TEST_F(GalleryItemPropertiesTest, EscapeForgetsEnterApplies) {
  CGalleryItem* item = AddItem(u"dog.galleryitem", u"Dog");
  Dlg props({}, &m_owner);
  props.Open(item);
  props.SetDlgItemText(Dlg::kTitleId, u"Wolf"_qs);
  Key(GetDlgItem(props.m_hWnd, Dlg::kTitleId), Qt::Key_Escape);
  EXPECT_FALSE(props.IsOpen());
  EXPECT_EQ(props.GetNode(), nullptr);
  EXPECT_EQ(Title(item), u"Dog"_qs);
  EXPECT_TRUE(m_observer.events.empty());

  // Opening the same node again shows it afresh; Enter in the title is OK.
  props.Open(item);
  ASSERT_TRUE(props.IsOpen());
  EXPECT_EQ(props.GetDlgItemText(Dlg::kTitleId), u"Dog"_qs);
  props.SetDlgItemText(Dlg::kTitleId, u"Wolf"_qs);
  Key(GetDlgItem(props.m_hWnd, Dlg::kTitleId), Qt::Key_Return);
  EXPECT_FALSE(props.IsOpen());
  EXPECT_EQ(Title(item), u"Wolf"_qs);
  EXPECT_EQ(m_observer.events, std::vector<int>{kGalleryEventNodeChanged});

  // Nothing changed: nothing written, no event.
  props.Open(item);
  props.Apply();
  EXPECT_EQ(m_observer.events.size(), 1u);
}

TEST_F(GalleryItemPropertiesTest, KeywordLinesDropEmptiesAndCutLongOnes) {
  CGalleryItem* item = AddItem(u"owl.galleryitem", u"Owl", {u"bird"});
  Dlg props({}, &m_owner);
  props.Open(item);
  const QString longLine(300, u'x');
  props.SetDlgItemText(Dlg::kKeywordsId, u"night\r\n\r\n\n"_qs + longLine + u"\r\n"_qs);
  props.Apply();
  const CGalleryMultilingualString* keywords = item->metadata->keywords;
  ASSERT_EQ(keywords->GetCount(), 2);
  EXPECT_EQ(QString::fromUtf16(keywords->GetTextAt(0)), u"night"_qs);
  EXPECT_EQ(QString::fromUtf16(keywords->GetTextAt(1)), QString(Dlg::kKeywordLimit, u'x'));

  // Another node opened applies the pending change of the first.
  CGalleryItem* other = AddItem(u"bat.galleryitem", u"Bat");
  props.SetDlgItemText(Dlg::kTitleId, u"Barn owl"_qs);
  props.Open(other);
  EXPECT_EQ(Title(item), u"Barn owl"_qs);
  EXPECT_EQ(props.GetNode(), other);
}

TEST_F(GalleryItemPropertiesTest, AFolderHasNoKeywords) {
  Dlg props({}, &m_owner);
  props.Open(GetMyContentFolder());
  EXPECT_EQ(props.GetDlgItemText(Dlg::kKeywordsId), u"Not Applicable"_qs);
  EXPECT_FALSE(Enabled(props, Dlg::kKeywordsId));
  props.Close();
  EXPECT_FALSE(props.IsOpen());
  EXPECT_EQ(props.m_hWnd, nullptr);
}

// While the polling task holds the lock the model must not change under it.
TEST_F(GalleryItemPropertiesTest, ApplyWaitsForTheGalleryLock) {
  CGalleryItem* item = AddItem(u"fox.galleryitem", u"Fox");
  Dlg props({}, &m_owner);
  props.Open(item);
  props.SetDlgItemText(Dlg::kTitleId, u"Vixen"_qs);
  std::atomic<bool> held{false};
  QString seenWhileHeld;
  std::thread task([&] {
    LockGallery();
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    seenWhileHeld = Title(item);
    UnlockGallery();
  });
  while (!held) std::this_thread::yield();
  props.Apply();
  task.join();
  EXPECT_EQ(seenWhileHeld, u"Fox"_qs);
  EXPECT_EQ(Title(item), u"Vixen"_qs);
}

}  // namespace
