// CFilePageView and CPagoraFileListCtrl: the attachments pane, the pane of the side bar's
// Attachments tab. A report list ("File Name", "Size") of the document's attached files, file
// shortcuts and web addresses, with an "Insert..." button below it (Insert Copy of File, Insert
// Shortcut To File, Insert Hyperlink). Attachments open with a double click or Enter, go to the
// clipboard and to other programs as files, come from them as files, and are cut and deleted
// (asking first when a page links to a kept file), all through the document's attachments
// controller.
//
// Rules:
// - Rows carry the index of their attachment's name in the list's own key list, so that sorting
//   by name keeps every row's attachment.
// - Other programs get files (CF_HDROP, text/uri-list): the attachments' own files for a copy or
//   a drag, copies in the scratch folder for a cut (CAttachmentTransfer). Files dropped from
//   other programs become kept copies; a drag out of the list never drops back into it.
// - Opening goes through CAttachmentOpener (read-only copies, web and mail addresses only, a
//   question before a program runs). UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "Source/Main Executable/attachment_opener.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/ole.h"
#include "platform/ui/wnd.h"

struct IAttachmentsController;
struct IAttachmentsModel;
struct IPagoraDocument;
struct IPublicAttachmentInfo;

class CPagoraFileListCtrl : public CListCtrl, public IDropTarget, public IAttachmentOpenHost {
 public:
  ~CPagoraFileListCtrl() override;

  void SetModel(IAttachmentsController* controller, IAttachmentsModel* model);
  void Clear();
  void Refresh();
  void SortByName();
  HRESULT OpenSelected();
  HRESULT OpenAttachmentByKey(const QString& key);
  // E_INVALIDARG with no row selected (the clipboard stays as it was).
  HRESULT CopySelected();
  HRESULT CutSelected();
  void RemoveSelected();
  void SelectAll();
  // The files in CF_HDROP of the data become kept attachments; false when it offers none.
  bool AddFilesFrom(IDataObject* data);
  std::vector<QString> SelectedKeys() const;
  const std::vector<QString>& Keys() const { return m_keys; }
  IAttachmentsModel* Model() const { return m_model; }
  IAttachmentsController* Controller() const { return m_controller; }
  bool IsDraggingOut() const { return m_draggingFromSelf != 0; }

  // IUnknown: the object lives as long as the pane; the count does not end it.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override { return static_cast<ULONG>(--m_refs); }
  // IDropTarget
  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

  // IAttachmentOpenHost
  HWND GetOwnerWindow() override { return m_hWnd; }
  bool ConfirmOpenProgram(const QString& name) override;
  void ReportOpenFailed(const QString& name, INT_PTR result) override;
  void ReportAddressRefused(const QString& name) override;

  void SetColumnTitles();

 protected:
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  IPublicAttachmentInfo* Find(const QString& key) const;
  std::vector<IPublicAttachmentInfo*> SelectedAttachments() const;
  HRESULT Open(IPublicAttachmentInfo* attachment);
  HRESULT PutSelectionOnClipboard(bool copyOut);
  void DragOut();
  void Paste();

  std::vector<QString> m_keys;
  IAttachmentsController* m_controller = nullptr;
  IAttachmentsModel* m_model = nullptr;
  HIMAGELIST m_images = nullptr;
  bool m_ascending = true;
  int m_sortColumn = 0;
  BYTE m_draggingFromSelf = 0;
  WORD m_dropAccepted = 0;
  int m_refs = 1;
  int m_columnState = -1;
};

class CFilePageView : public CWnd {
 public:
  static constexpr UINT kInsertButtonId = 1074;
  static constexpr UINT kCut = 30423;
  static constexpr UINT kCopy = 30424;
  static constexpr UINT kPaste = 30425;
  static constexpr UINT kDelete = 30422;
  static constexpr UINT kSelectAll = 30426;
  static constexpr UINT kInsertCopy = 30427;
  static constexpr UINT kInsertHyperlink = 30429;
  static constexpr UINT kInsertShortcut = 30428;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetDocument(IPagoraDocument* document);
  CPagoraFileListCtrl& List() { return m_list; }
  CButton& InsertButton() { return m_insert; }
  bool HasSelection() const;
  void DeleteSelected();
  void Paste();
  bool CanPaste() const;
  // Up and Down move a single selection; Left and Right are swallowed. Always handled.
  bool OnArrowKey(UINT key);
  void FocusList();
  void SendKeyToList(UINT key);
  bool ListHasFocus() const;
  void OnLanguageChanged();
  void InsertFiles(bool shortcut);
  void InsertHyperlink();
  // The context menu's or the Insert menu's command.
  void RunCommand(UINT id);

 protected:
  int OnCreate(LPCREATESTRUCTW cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnContextMenu(CWnd* window, CPoint screenPoint) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void ShowInsertMenu();

  IPagoraDocument* m_document = nullptr;
  CPagoraFileListCtrl m_list;
  CButton m_insert;
};
