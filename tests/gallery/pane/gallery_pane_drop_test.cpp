// Drops on the gallery: which node accepts which drag (constructed data objects), what a drop
// on a folder does, and the tree's own drag format.
#include <gtest/gtest.h>

#include "gallery/pane/gallery_tree_ctrl.h"
#include "gallery/pane/gallery_wnd.h"
#include "gallery/store/gallery_object.h"
#include "gallery_pane_fixture.h"
#include "platform/com/data_object.h"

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

}  // namespace
