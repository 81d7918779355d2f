// The extended combo box ("ComboBoxEx32"): a combo box whose items carry an image of an image list,
// an indent and a value, and which reports the end of editing in its field (CBEN_ENDEDIT); and
// its wrapper CComboBoxEx (the control lives in controls/combo_box.cpp beside the plain one).
//
// Rules:
// - The items are the plain combo box's entries: CB_ messages see them too, CBEM_ ones add the
//   image, indent and value of each.
// - The field is part of the control's own window (there is no edit window of its own):
//   CBEM_GETEDITCONTROL answers null, HasEditField tells whether there is a field, and the field is
//   worked through the combo box's CB_ messages.
// - CBEN_ENDEDIT goes to the parent when the field loses the focus or the user presses Return or
//   Escape in it.
#pragma once

#include "platform/ui/controls/combo_box.h"

constexpr UINT CBEM_SETIMAGELIST = WM_USER + 2;
constexpr UINT CBEM_GETIMAGELIST = WM_USER + 3;
constexpr UINT CBEM_DELETEITEM = CB_DELETESTRING;
constexpr UINT CBEM_GETCOMBOCONTROL = WM_USER + 6;
constexpr UINT CBEM_GETEDITCONTROL = WM_USER + 7;
constexpr UINT CBEM_GETEXTENDEDSTYLE = WM_USER + 9;
constexpr UINT CBEM_HASEDITCHANGED = WM_USER + 10;
constexpr UINT CBEM_INSERTITEMW = WM_USER + 11;
constexpr UINT CBEM_SETITEMW = WM_USER + 12;
constexpr UINT CBEM_GETITEMW = WM_USER + 13;
constexpr UINT CBEM_SETEXTENDEDSTYLE = WM_USER + 14;
constexpr UINT CBEM_INSERTITEM = CBEM_INSERTITEMW;
constexpr UINT CBEM_SETITEM = CBEM_SETITEMW;
constexpr UINT CBEM_GETITEM = CBEM_GETITEMW;

constexpr UINT CBEIF_TEXT = 0x01;
constexpr UINT CBEIF_IMAGE = 0x02;
constexpr UINT CBEIF_SELECTEDIMAGE = 0x04;
constexpr UINT CBEIF_OVERLAY = 0x08;
constexpr UINT CBEIF_INDENT = 0x10;
constexpr UINT CBEIF_LPARAM = 0x20;

constexpr UINT CBEN_FIRST = static_cast<UINT>(-800);
constexpr UINT CBEN_INSERTITEM = CBEN_FIRST - 1;
constexpr UINT CBEN_DELETEITEM = CBEN_FIRST - 2;
constexpr UINT CBEN_BEGINEDIT = CBEN_FIRST - 4;
constexpr UINT CBEN_ENDEDITW = CBEN_FIRST - 6;
constexpr UINT CBEN_ENDEDIT = CBEN_ENDEDITW;
// Why the editing ended (NMCBEENDEDITW::iWhy).
constexpr int CBENF_KILLFOCUS = 1;
constexpr int CBENF_RETURN = 2;
constexpr int CBENF_ESCAPE = 3;
constexpr int CBENF_DROPDOWN = 4;
constexpr int CBEMAXSTRLEN = 260;

struct COMBOBOXEXITEMW {
  UINT mask = 0;
  INT_PTR iItem = 0;  // -1 appends
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int iOverlay = 0;
  int iIndent = 0;
  LPARAM lParam = 0;
};
using COMBOBOXEXITEM = COMBOBOXEXITEMW;

struct NMCBEENDEDITW {
  NMHDR hdr;
  BOOL fChanged;
  int iNewSelection;
  WCHAR szText[CBEMAXSTRLEN];
  int iWhy;
};

class CComboBoxEx : public CComboBox {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(u"ComboBoxEx32", u"", style, rect, parent, id);
  }
  // The index of the new item, -1 when it cannot be inserted.
  int InsertItem(const COMBOBOXEXITEMW* item) {
    return static_cast<int>(SendMessage(CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
  }
  BOOL GetItem(COMBOBOXEXITEMW* item) const {
    return static_cast<BOOL>(SendMessage(CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItem(const COMBOBOXEXITEMW* item) {
    return static_cast<BOOL>(SendMessage(CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
  }
  int DeleteItem(int index) { return static_cast<int>(SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(index))); }
  HIMAGELIST SetImageList(HIMAGELIST list) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
  }
  HIMAGELIST GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_GETIMAGELIST)); }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(CBEM_GETEXTENDEDSTYLE)); }
  DWORD SetExtendedStyle(DWORD mask, DWORD style) {
    return static_cast<DWORD>(SendMessage(CBEM_SETEXTENDEDSTYLE, mask, static_cast<LPARAM>(style)));
  }
  BOOL HasEditChanged() const { return static_cast<BOOL>(SendMessage(CBEM_HASEDITCHANGED)); }
  // True for the drop-down kinds, which have a field to type into.
  bool HasEditField() const { return m_hWnd && (GetStyle() & 3) != CBS_DROPDOWNLIST; }
};
