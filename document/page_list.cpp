// The page list model, its controller and the page-list undo record.
#include "document/page_list.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "document/document_services.h"

QString MakeDefaultPageTitle() {
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  // Both values go into one arg call, which fills the two markers in a single pass, so a percent
  // sign in localized text is never taken for a marker.
  return QStringLiteral("%1-%2").arg(locale.toString(now.date(), QStringLiteral("MMM d")),
                                     locale.toString(now.time(), QLocale::ShortFormat));
}

CPageListModel::~CPageListModel() {
  // Each page's controller goes before its model.
  for (auto& [name, entry] : m_pages) {
    // Entry declares the controller first, so default member destruction would end the model
    // first, while the controller still points to it. The explicit resets turn that order round.
    entry.controller.reset();
    entry.model.reset();
  }
}

// Looks in the page map, not the order, so a page taken off the list is still found. The pointer
// survives later insertions, as the map doesn't move its elements.
const CPageListModel::Entry* CPageListModel::Find(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  const auto it = m_pages.find(name);
  return it == m_pages.end() ? nullptr : &it->second;
}

bool CPageListModel::HasUniquePageNames() {
  // Map keys are unique by construction; the entries' own page names must be as well.
  std::vector<QString> names;
  for (const auto& [key, entry] : m_pages) names.push_back(entry.model->GetPageName());
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) == names.end();
}

int CPageListModel::IndexOfPage(const QString& name) {
  const auto it = std::find(m_order.begin(), m_order.end(), name);
  return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

HRESULT CPageListModel::GetPageNameAt(int index, QString* name) {
  // Must come before the clamp, whose upper bound would be -1 for an empty list. With three pages,
  // index 7 gives the page at 2 and -1 the page at 0.
  if (m_order.empty()) return E_INVALIDARG;
  const int last = GetPageCount() - 1;
  *name = m_order[static_cast<size_t>(std::clamp(index, 0, last))];
  return S_OK;
}

// Walks the order only, so links on a removed page don't count, though the map still holds that
// page.
bool CPageListModel::IsPageLinked(const QString& name) {
  return std::any_of(m_order.begin(), m_order.end(), [&](const QString& page) {
    CNotePageModel* model = GetNotePageModel(page);
    return model && model->HasPageLinkTo(name);
  });
}

bool CPageListModel::IsAttachmentLinked(const std::vector<QString>& attachmentNames) {
  return std::any_of(m_order.begin(), m_order.end(), [&](const QString& page) {
    CNotePageModel* model = GetNotePageModel(page);
    return model && model->HasAttachmentLink(attachmentNames);
  });
}

QString CPageListModel::InsertNewPage(int index) {
  QString name;
  if (m_services) m_services->GetNextPageFileName(&name);
  // The map also holds removed pages, so their names stay taken. Reusing one would make the
  // emplace below a no-op and list the old page again.
  if (name.isEmpty() || m_pages.count(name)) return {};
  Entry entry;
  entry.model = std::make_unique<CNotePageModel>(m_services, name, MakeDefaultPageTitle());
  entry.controller = std::make_unique<CNotePageController>(m_services, entry.model.get());
  m_pages.emplace(name, std::move(entry));
  // The order doesn't hold the new name yet: with three pages, -1 or 9 becomes 3, the end.
  if (index < 0 || index > GetPageCount()) index = GetPageCount();
  m_order.insert(m_order.begin() + index, name);
  return name;
}

void CPageListModel::RemovePage(const QString& name) {
  const auto it = std::find(m_order.begin(), m_order.end(), name);
  if (it != m_order.end()) m_order.erase(it);
}

void CPageListModel::MovePage(const QString& name, int index) {
  if (!ContainsPage(name)) return;
  RemovePage(name);
  // The index counts positions after the removal, so the clamp uses the shorter list. Moving A to
  // 2 in A B C D gives B C A D.
  index = std::clamp(index, 0, GetPageCount());
  m_order.insert(m_order.begin() + index, name);
}

CNotePageController* CPageListModel::GetPageController(const QString& name) {
  const Entry* entry = Find(name);
  return entry ? entry->controller.get() : nullptr;
}

CNotePageModel* CPageListModel::GetNotePageModel(const QString& name) {
  const Entry* entry = Find(name);
  return entry ? entry->model.get() : nullptr;
}

void CPageListController::Show(const QString& name) {
  if (m_services) m_services->ShowPage(name);
}

void CPageListController::NotifyPageAdded(const QString& name) {
  if (m_services) m_services->OnPageAdded(name);
}

QString CPageListController::AddPage(int index) {
  if (!m_model) return {};
  const QString name = m_model->InsertNewPage(index);
  if (!name.isEmpty()) NotifyPageAdded(name);
  return name;
}

HRESULT CPageListController::DeletePage(const QString& name) {
  QString shown;
  if (m_services) m_services->GetCurrentPageName(&shown);
  // Read before the removal, after which the name would give -1.
  const int index = m_model->IndexOfPage(name);
  m_model->RemovePage(name);
  if (m_services) m_services->OnPageListChanged();
  if (index < 0 || shown != name) return S_OK;
  QString next;
  // The index now points to the page that followed. Deleting B from A B C shows C; deleting C
  // leaves index 2 with two pages, so B is shown.
  if (index < m_model->GetPageCount()) {
    m_model->GetPageNameAt(index, &next);
  } else if (m_model->GetPageCount() > 0) {
    m_model->GetPageNameAt(m_model->GetPageCount() - 1, &next);
  } else {
    next = AddPage(0);
  }
  if (!next.isEmpty()) Show(next);
  return S_OK;
}

void CPageListController::MovePage(const QString& name, int index) {
  if (index < 0 || index >= m_model->GetPageCount()) return;
  m_model->MovePage(name, index);
  if (m_services) m_services->OnPageListChanged();
}

INotePageController* CPageListController::GetPageController(const QString& name) {
  return m_model->GetPageController(name);
}

int CPageListController::RecordPageListUndo(int kind) {
  if (!m_services) return -1;
  QString shown;
  m_services->GetCurrentPageName(&shown);
  // The record copies the page order as it is constructed, so this call has to come before the
  // change it covers.
  return m_services->AddUndoRecord(new CPageListUndoRedo(kind, m_model, this, shown));
}

void CPageListController::RestorePageList(const std::vector<QString>& names, const QString& pageToShow) {
  // Only names are restored; the pages themselves are found again in the model's map.
  m_model->SetPageOrder(names);
  if (m_services) m_services->OnPageListChanged();
  if (m_model->ContainsPage(pageToShow)) {
    Show(pageToShow);
  } else if (!names.empty()) {
    Show(names.front());
  }
}

CPageListUndoRedo::CPageListUndoRedo(int kind, IPageListModelUndoHelper* model,
                                     IPageListControllerUndoHelper* controller, const QString& pageToShow)
    : CUndoRedoRecord(kind), m_model(model), m_controller(controller), m_pageToShow(pageToShow) {
  m_model->CopyPageNames(&m_old);
}

void CPageListUndoRedo::Undo() {
  // The current order must be saved before the restore overwrites it, as Redo has no other source.
  // If A B C became A C, undo keeps A C for Redo and puts A B C back.
  m_model->CopyPageNames(&m_later);
  m_controller->RestorePageList(m_old, m_pageToShow);
}

void CPageListUndoRedo::Redo() { m_controller->RestorePageList(m_later, m_pageToShow); }
