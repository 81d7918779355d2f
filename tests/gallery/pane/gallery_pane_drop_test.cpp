// Drops on the gallery: which node accepts which drag (constructed data objects), what a drop
// on a folder does (files imported as items, the item view's own items copied), the tree's own
// drag format, and the paste and the file dialog that import as a drop does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <functional>

#include "core/files/zip_package.h"
#include "gallery/pane/gallery_tree_ctrl.h"
#include "gallery/pane/gallery_wnd.h"
#include "gallery/store/gallery_manifest.h"
#include "gallery/store/gallery_object.h"
#include "gallery/tasks/gallery_root_nodes.h"
#include "gallery_pane_fixture.h"
#include "platform/com/data_object.h"
#include "platform/ui/ole.h"
#include "platform/ui/script.h"

namespace {

// A data object offering one file, as the desktop's drags do.
IDataObject* FileDrop(const QString& path) {
  auto* data = new CGlobalDataObject();
  FORMATETC format;
  format.cfFormat = CF_HDROP;
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = CreateDropFilesBlock({path});
  data->SetData(&format, &medium, TRUE);
  return data;
}

TEST_F(GalleryPaneTest, OnlyNodesThatTakeContentAcceptACopy) {
  MakePane();
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  CGalleryItem* cat = AddItem(animals, u"cat", u"Cat");
  IDataObject* data = FileDrop(QStringLiteral("/tmp/picture.png"));
  struct Case {
    CGalleryObject* node;
    DWORD offered;
    DWORD expected;
  };
  const Case cases[] = {
      {animals, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
      {GetMyContentFolder(), DROPEFFECT_COPY, DROPEFFECT_COPY},
      {animals, DROPEFFECT_MOVE, DROPEFFECT_NONE},  // the source offers no copy
      {cat, DROPEFFECT_COPY, DROPEFFECT_NONE},      // an item takes nothing
      {nullptr, DROPEFFECT_COPY, DROPEFFECT_NONE},
  };
  for (const Case& c : cases) {
    DWORD effect = c.offered;
    EXPECT_EQ(m_pane->EvaluateDrop(c.node, data, 0, &effect), S_OK);
    EXPECT_EQ(effect, c.expected) << CGalleryObject::GetType(c.node);
  }
  data->Release();
}

TEST_F(GalleryPaneTest, ADropOnAFolderHandsTheDataToTheImporter) {
  IDataObject* seen = nullptr;
  CGalleryFolder* target = nullptr;
  CGalleryPaneServices services;
  services.importData = [&](IDataObject* data, CGalleryFolder* folder) {
    seen = data;
    target = folder;
    return S_OK;
  };
  MakePane(std::move(services));
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  CGalleryItem* cat = AddItem(animals, u"cat", u"Cat");
  IDataObject* data = FileDrop(QStringLiteral("/tmp/picture.png"));
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(m_pane->DropInto(animals, data, 0, &effect), S_OK);
  EXPECT_EQ(seen, data);
  EXPECT_EQ(target, animals);
  EXPECT_EQ(m_pane->DropInto(cat, data, 0, &effect), E_FAIL);
  data->Release();
}

TEST_F(GalleryPaneTest, TheTreesOwnDragCarriesTheFolderAndIsNotImported) {
  bool imported = false;
  CGalleryPaneServices services;
  services.importData = [&](IDataObject*, CGalleryFolder*) {
    imported = true;
    return S_OK;
  };
  MakePane(std::move(services));
  CGalleryFolder* animals = AddFolder(GetMyContentFolder(), u"animals", u"Animals");
  auto* data = new CGlobalDataObject();
  CGalleryObject* node = animals;
  ASSERT_EQ(data->SetBytes(static_cast<CLIPFORMAT>(CGalleryTreeCtrl::OwnNodeFormat()), &node, sizeof node), S_OK);
  EXPECT_EQ(CGalleryTreeCtrl::OwnDraggedNode(data), animals);
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_TRUE(FAILED(m_pane->DropInto(GetMyContentFolder(), data, 0, &effect)));
  EXPECT_FALSE(imported);
  EXPECT_EQ(CGalleryTreeCtrl::OwnDraggedNode(nullptr), nullptr);
  data->Release();
}

TEST_F(GalleryPaneTest, ADropOnTheTreeGoesToTheFolderUnderThePointer) {
  CGalleryFolder* target = nullptr;
  CGalleryPaneServices services;
  services.importData = [&](IDataObject*, CGalleryFolder* folder) {
    target = folder;
    return S_OK;
  };
  MakePane(std::move(services));
  CGalleryTreeCtrl& tree = m_pane->TreeCtrl();
  RECT label{};
  HTREEITEM root = tree.FindItem(GetMyContentFolder());
  ASSERT_TRUE(tree.GetItemRect(root, &label, TRUE));
  POINT screen{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  tree.ClientToScreen(&screen);
  IDataObject* data = FileDrop(QStringLiteral("/tmp/picture.png"));
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(tree.OnDragEnter(data, 0, POINTL{screen.x, screen.y}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(tree.GetDropHilightItem(), root);
  effect = DROPEFFECT_COPY;
  EXPECT_EQ(tree.OnDrop(data, 0, POINTL{screen.x, screen.y}, &effect), S_OK);
  EXPECT_EQ(target, GetMyContentFolder());
  EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
  data->Release();
}

// The first item of the folder whose title is the text, or null.
CGalleryItem* ItemTitled(CGalleryFolder* folder, const QString& title) {
  const CGalleryLockHolder lock;
  for (uint32_t i = 0; i < folder->items->GetCount(); ++i) {
    CGalleryItem* item = folder->items->GetAt(i);
    const char16_t* text = item->metadata->GetTitle() ? item->metadata->GetTitle()->GetText() : nullptr;
    if (text && QString::fromUtf16(text) == title) return item;
  }
  return nullptr;
}

QString ManifestOf(CGalleryFolder* folder) {
  const CGalleryLockHolder lock;
  return QString::fromUtf16(folder->GetManifest()->GetPath());
}

// A picture dropped on My Content becomes an item there: its package lies beside the
// collection, the collection on disk lists it, and the import's working folder is gone. The
// item dragged out of the item view onto another folder of its collection moves there.
TEST_F(GalleryPaneTest, DroppedFilesBecomeItemsAndTheViewsItemsMoveToAFolder) {
  MakePane();
  CGalleryFolder* myContent = GetMyContentFolder();
  const QString picture = m_home.filePath(QStringLiteral("sky.png"));
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(0, 160, 255));
  ASSERT_TRUE(image.save(picture));
  IDataObject* data = FileDrop(picture);
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(m_pane->DropInto(myContent, data, 0, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  data->Release();
  CGalleryItem* sky = ItemTitled(myContent, QStringLiteral("sky"));
  ASSERT_NE(sky, nullptr);
  ASSERT_TRUE(sky->HasUsableFilePath());
  EXPECT_TRUE(QFile::exists(sky->GetFilePath().ToString()));
  const QDir collection = QFileInfo(ManifestOf(myContent)).dir();
  EXPECT_TRUE(collection.entryList({QStringLiteral("Temporary Gallery Files*")}, QDir::Dirs).isEmpty());
  QFile manifest(ManifestOf(myContent));
  ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
  EXPECT_TRUE(manifest.readAll().contains(QFileInfo(sky->GetFilePath().ToString()).fileName().toUtf8()));
  EXPECT_TRUE(QFile::exists(picture));  // the dropped file itself stays

  // The item view's drag of the item, dropped on a folder of the tree.
  CGalleryFolder* animals = AddFolder(myContent, u"animals", u"Animals");
  CGalleryTreeCtrl& tree = m_pane->TreeCtrl();
  tree.Rebuild();
  tree.Expand(tree.FindItem(myContent), TVE_EXPAND);
  RECT label{};
  ASSERT_TRUE(tree.GetItemRect(tree.FindItem(animals), &label, TRUE));
  POINT screen{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  tree.ClientToScreen(&screen);
  {
    CDragScript script({{tree.GetSafeHwnd(), screen, 0}});
    EXPECT_EQ(m_pane->DragItems(myContent, {sky}), DRAGDROP_S_DROP);
  }
  CGalleryItem* copy = ItemTitled(animals, QStringLiteral("sky"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(QFile::exists(copy->GetFilePath().ToString()));
  EXPECT_EQ(ItemTitled(myContent, QStringLiteral("sky")), nullptr);  // within its collection it moves
}

// A drop that brings nothing the gallery can add fails, and reports it as failed.
TEST_F(GalleryPaneTest, ADropOfNothingAddableFails) {
  MakePane();
  auto* data = new CGlobalDataObject();
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_TRUE(FAILED(m_pane->DropInto(GetMyContentFolder(), data, 0, &effect)));
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  data->Release();
}

// A picture pasted on a folder or chosen in "Add to My Content..." goes through the content
// importer as a dropped one does: the folder gets an item package, not the picture itself.
TEST_F(GalleryPaneTest, PastedAndChosenPicturesBecomeItemPackages) {
  MakePane();
  CGalleryFolder* myContent = GetMyContentFolder();
  const QString picture = m_home.filePath(QStringLiteral("tree.png"));
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(20, 140, 40));
  ASSERT_TRUE(image.save(picture));
  struct Case {
    const char* how;
    const char16_t* folder;
    const char16_t* title;
    std::function<HRESULT(CGalleryFolder*)> add;
  };
  const Case cases[] = {
      {"paste", u"pasted", u"tree",
       [&](CGalleryFolder* folder) {
         IDataObject* data = FileDrop(picture);
         EXPECT_EQ(OleSetClipboard(data), S_OK);
         data->Release();
         return m_pane->PasteInto(folder);
       }},
      {"dialog", u"chosen", u"tree(1)",
       [&](CGalleryFolder* folder) {
         platform::ui::CUiScript script;
         script.OpenFile({picture});
         return m_pane->AddFilesToFolder(folder);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CGalleryFolder* folder = AddFolder(myContent, c.folder, c.folder);
    EXPECT_EQ(c.add(folder), S_OK);
    // A second picture of the name in the collection is titled "tree(1)".
    CGalleryItem* item = ItemTitled(folder, QString::fromUtf16(c.title));
    ASSERT_NE(item, nullptr);
    const QString package = item->GetFilePath().ToString();
    EXPECT_TRUE(package.endsWith(QStringLiteral(".galleryitem"))) << package.toStdString();
    QByteArray metadata;  // a package carries the item's metadata
    EXPECT_TRUE(ReadZipEntry(item->GetFilePath(), QStringLiteral("metadata.xml"), metadata));
    const QDir collection = QFileInfo(ManifestOf(folder)).dir();
    EXPECT_TRUE(collection.entryList({QStringLiteral("Temporary Gallery Files*")}, QDir::Dirs).isEmpty());
  }
  EXPECT_TRUE(QFile::exists(picture));
  OleSetClipboard(nullptr);
}

}  // namespace
