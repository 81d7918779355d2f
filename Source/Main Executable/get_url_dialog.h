// CGetURLDialog: the "Insert Hyperlink" dialog of the attachments pane. It asks for a web address
// and a display name, normalises the address before it closes, and takes a web address dragged
// onto it from another program (CURLDropTarget).
//
// Rules:
// - Modal only. After IDOK Address() is the normalised address and DisplayName() the name as
//   typed (possibly empty: the caller then names the link after its address); after IDCANCEL
//   both stay empty.
// - An address the normaliser refuses keeps the dialog open with a warning.
// - The drop target is registered for the dialog window while it lives; it accepts only data that
//   offers the "UniformResourceLocator" format. UI thread only.
#pragma once

#include <QString>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ole.h"

class CGetURLDialog;

class CURLDropTarget final : public IDropTarget {
 public:
  CURLDropTarget();
  // The dialog that receives dropped addresses (null: none).
  void SetDialog(CGetURLDialog* dialog) { m_dialog = dialog; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // Embedded in the dialog, which outlives every registration: the counts only keep COM's shape.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

  UINT Format() const { return m_format; }

 private:
  // The web address the data carries, empty when it offers none.
  QString ReadUrl(IDataObject* data) const;
  bool Offers(IDataObject* data) const;

  UINT m_format;
  IDataObject* m_dragged = nullptr;  // borrowed between DragEnter and the drop or DragLeave
  CGetURLDialog* m_dialog = nullptr;
};

class CGetURLDialog : public CDialog {
 public:
  static constexpr UINT kTemplateId = 721;
  static constexpr int kHyperlinkId = 1450;
  static constexpr int kDisplayNameId = 1225;
  static constexpr int kHyperlinkLabelId = 1548;
  static constexpr int kDisplayNameLabelId = 1549;
  static constexpr int kDisplayNameLimit = 100;

  explicit CGetURLDialog(CWnd* parent = nullptr);
  ~CGetURLDialog() override;

  static platform::ui::CDialogTemplate Template();

  const QString& Address() const { return m_address; }
  const QString& DisplayName() const { return m_displayName; }
  // Puts the text into the Hyperlink box and moves the focus there.
  void SetUrlText(const QString& text);
  CURLDropTarget& DropTarget() { return m_dropTarget; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy() override;

 private:
  CEdit m_hyperlink;
  CEdit m_displayNameBox;
  QString m_address;
  QString m_displayName;
  CURLDropTarget m_dropTarget;
};
