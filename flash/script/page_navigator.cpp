// The page navigator's signals.
#include "flash/script/page_navigator.h"

// Connects handlers to the navigator's signals and disconnects them by signal and index. The
// header's move methods raise their own signal and then m_navigated, so a handler given to
// ConnectNavigated hears of a move after that move's own handlers.
CPageNavigator::CPageNavigator() {
  Init();
  AddInterface(QStringLiteral("ipagenavigator"), flash::kPageNavigatorGuid);
}

int CPageNavigator::ConnectDisplayPage(std::function<void(tagPAGEID)> handler) {
  return m_displayPage.Connect(std::move(handler));
}
// This handler supplies a value: GetPageId returns what m_pageId yields, where the other signals
// only pass a request on.
int CPageNavigator::ConnectGetPageId(std::function<tagPAGEID()> handler) {
  return m_pageId.Connect(std::move(handler));
}
int CPageNavigator::ConnectNextPage(std::function<void()> handler) { return m_nextPage.Connect(std::move(handler)); }
int CPageNavigator::ConnectPreviousPage(std::function<void()> handler) {
  return m_previousPage.Connect(std::move(handler));
}
int CPageNavigator::ConnectFirstPage(std::function<void()> handler) { return m_firstPage.Connect(std::move(handler)); }
int CPageNavigator::ConnectLastPage(std::function<void()> handler) { return m_lastPage.Connect(std::move(handler)); }
int CPageNavigator::ConnectNavigated(std::function<void()> handler) { return m_navigated.Connect(std::move(handler)); }

// The pointer refers to a member, so it is valid as long as the navigator.
CPageNavigator::CMoveSignal* CPageNavigator::MoveSignal(NavigatorSignal signal) {
  switch (signal) {
    case NavigatorSignal::NextPage: return &m_nextPage;
    case NavigatorSignal::PreviousPage: return &m_previousPage;
    case NavigatorSignal::FirstPage: return &m_firstPage;
    case NavigatorSignal::LastPage: return &m_lastPage;
    case NavigatorSignal::Navigated: return &m_navigated;
    default: return nullptr;
  }
}

// DisplayPage and PageId are handled first because their types do not fit CMoveSignal; a value
// that MoveSignal does not know yields null and nothing is disconnected.
void CPageNavigator::Disconnect(NavigatorSignal signal, int index) {
  if (signal == NavigatorSignal::DisplayPage) {
    m_displayPage.Disconnect(index);
  } else if (signal == NavigatorSignal::PageId) {
    m_pageId.Disconnect(index);
  } else if (CMoveSignal* move = MoveSignal(signal)) {
    move->Disconnect(index);
  }
}
