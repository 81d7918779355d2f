// The page list: its model (IPageListModel, CPageListModel), its controller (IPageListController,
// CPageListController) and the page-list undo record.
//
// Rules: a page is known by its page name, also the file name of its page file ("page%i.svg");
// names compare exactly. The page order names every listed page once; the page map keeps every
// page ever created, with its model and controller, until the list is destroyed, so undo can put a
// removed name back and find the very same page. The model notifies nobody; the controller tells
// the document that the list changed, that a page was added and which page to show. UI thread only.
#pragma once

#include <QHashFunctions>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/page_controller.h"
#include "document/page_model.h"
#include "document/undo_record.h"
#include "platform/com/hresult.h"

class CPageSvgContent;
class TiXmlElement;
struct IDocumentServicesForSubObjects;
struct IKAVRAXMLWriter;
struct ILoadSaveProgressNotify;

// Declares no operations of its own.
struct ICalculateVoteResults {
  virtual ~ICalculateVoteResults() = default;
};

struct IPageListModel : ICalculateVoteResults {
  virtual int GetPageCount() = 0;
  virtual void CopyPageNames(std::vector<QString>* names) = 0;
  virtual bool ContainsPage(const QString& name) = 0;
  virtual bool HasUniquePageNames() = 0;
  // Valid as long as the list lives; null for an empty or unknown name.
  virtual INotePageModel* GetPageModel(const QString& name) = 0;
  virtual int IndexOfPage(const QString& name) = 0;
  // Past the end clamps to the last page; E_INVALIDARG with no pages.
  virtual HRESULT GetPageNameAt(int index, QString* name) = 0;
  virtual bool IsPageLinked(const QString& name) = 0;
  virtual bool IsAttachmentLinked(const std::vector<QString>& attachmentNames) = 0;
};

struct IPageListModelUndoHelper {
  virtual ~IPageListModelUndoHelper() = default;
  virtual void CopyPageNames(std::vector<QString>* names) = 0;
};

// The default title of a new page: the date ("MMM d") and the time without seconds, in the
// user's locale, joined by a hyphen.
QString MakeDefaultPageTitle();

class CPageListModel final : public IPageListModel, public IPageListModelUndoHelper {
 public:
  explicit CPageListModel(IDocumentServicesForSubObjects* services) : m_services(services) {}
  ~CPageListModel() override;
  CPageListModel(const CPageListModel&) = delete;
  CPageListModel& operator=(const CPageListModel&) = delete;

  int GetPageCount() override { return static_cast<int>(m_order.size()); }
  void CopyPageNames(std::vector<QString>* names) override { *names = m_order; }
  bool ContainsPage(const QString& name) override { return IndexOfPage(name) >= 0; }
  bool HasUniquePageNames() override;
  INotePageModel* GetPageModel(const QString& name) override { return GetNotePageModel(name); }
  int IndexOfPage(const QString& name) override;
  HRESULT GetPageNameAt(int index, QString* name) override;
  bool IsPageLinked(const QString& name) override;
  bool IsAttachmentLinked(const std::vector<QString>& attachmentNames) override;

  // A new blank page at the index (-1 or past the count appends); answers its name, empty when
  // the document has no free page name.
  QString InsertNewPage(int index);
  // Takes the name out of the order; the page stays in the map.
  void RemovePage(const QString& name);
  void MovePage(const QString& name, int index);
  void SetPageOrder(const std::vector<QString>& names) { m_order = names; }
  CNotePageController* GetPageController(const QString& name);
  CNotePageModel* GetNotePageModel(const QString& name);
  const std::vector<QString>& GetOrder() const { return m_order; }

  // Pages from page files (page_file_ops.cpp). A page whose load fails stays in the order and
  // the failure is answered; the controller discards it.
  HRESULT AddPageFromReader(int index, CPageSvgContent& record, QString* name);
  HRESULT AddPageFromSvg(const TiXmlElement* root, QString* name);
  // Every page in order (an empty name) or only the named one; the sink hears every index.
  HRESULT WritePages(IKAVRAXMLWriter* writer, const QString& name, int mode, ILoadSaveProgressNotify* progress);
  // Takes the page out of the order and destroys it.
  void DiscardPage(const QString& name);

 private:
  struct Entry {
    std::unique_ptr<CNotePageController> controller;
    std::unique_ptr<CNotePageModel> model;
  };
  const Entry* Find(const QString& name) const;

  std::vector<QString> m_order;
  std::unordered_map<QString, Entry> m_pages;
  IDocumentServicesForSubObjects* m_services;
};

struct IPageListController {
  virtual ~IPageListController() = default;
  virtual QString AddPage(int index) = 0;
  virtual HRESULT DeletePage(const QString& name) = 0;
  virtual void MovePage(const QString& name, int index) = 0;
  virtual INotePageController* GetPageController(const QString& name) = 0;
  virtual int RecordPageListUndo(int kind) = 0;
};

struct IPageListControllerUndoHelper {
  virtual ~IPageListControllerUndoHelper() = default;
  // Restores the order and shows the page, or the first page when it is not listed.
  virtual void RestorePageList(const std::vector<QString>& names, const QString& pageToShow) = 0;
};

class CPageListController final : public IPageListController, public IPageListControllerUndoHelper {
 public:
  CPageListController(IDocumentServicesForSubObjects* services, CPageListModel* model)
      : m_model(model), m_services(services) {}

  QString AddPage(int index) override;
  HRESULT DeletePage(const QString& name) override;
  void MovePage(const QString& name, int index) override;
  INotePageController* GetPageController(const QString& name) override;
  int RecordPageListUndo(int kind) override;
  void RestorePageList(const std::vector<QString>& names, const QString& pageToShow) override;

  void NotifyPageAdded(const QString& name);
  // A page read from a page file, shown once loaded; with replaceBlank a blank shown page gives
  // way. A page that fails to load is discarded again and not reported as added.
  HRESULT InsertPageFromReader(int index, CPageSvgContent& record, bool replaceBlank);
  // A page read from an SVG root, appended; its name on success.
  HRESULT AddPageFromSvg(const TiXmlElement* root, QString* name);

 private:
  void Show(const QString& name);

  CPageListModel* m_model;
  IDocumentServicesForSubObjects* m_services;
};

// The page order and the page shown when the step was recorded.
class CPageListUndoRedo final : public CUndoRedoRecord {
 public:
  CPageListUndoRedo(int kind, IPageListModelUndoHelper* model, IPageListControllerUndoHelper* controller,
                    const QString& pageToShow);
  void Undo() override;
  void Redo() override;

 private:
  IPageListModelUndoHelper* m_model;
  IPageListControllerUndoHelper* m_controller;
  std::vector<QString> m_old, m_later;
  QString m_pageToShow;
};
