// CPageNavigator: the page navigator service (flash/interfaces/page_navigator.h) as seven signals.
//
// Rules: see the interface. A move's handlers have all returned before the navigation
// notification is raised; DisplayPage raises no notification. UI thread only.
#pragma once

#include "flash/interfaces/indexed_signal.h"
#include "flash/interfaces/page_navigator.h"
#include "flash/script/value_signal.h"

class CPageNavigator final : public IPageNavigator {
 public:
  CPageNavigator();

  void DisplayPage(tagPAGEID page) override { m_displayPage(page); }
  tagPAGEID GetPageId() override { return m_pageId(); }
  void NextPage() override { Move(m_nextPage); }
  void PreviousPage() override { Move(m_previousPage); }
  void FirstPage() override { Move(m_firstPage); }
  void LastPage() override { Move(m_lastPage); }
  void NotifyNavigated() override { m_navigated(); }
  int ConnectDisplayPage(std::function<void(tagPAGEID)> handler) override;
  int ConnectGetPageId(std::function<tagPAGEID()> handler) override;
  int ConnectNextPage(std::function<void()> handler) override;
  int ConnectPreviousPage(std::function<void()> handler) override;
  int ConnectFirstPage(std::function<void()> handler) override;
  int ConnectLastPage(std::function<void()> handler) override;
  int ConnectNavigated(std::function<void()> handler) override;
  void Disconnect(NavigatorSignal signal, int index) override;

 private:
  using CMoveSignal = CIndexedSignal<void()>;
  void Move(CMoveSignal& move) {
    move();
    m_navigated();
  }
  CMoveSignal* MoveSignal(NavigatorSignal signal);

  CIndexedSignal<void(tagPAGEID)> m_displayPage;
  CValueSignal<tagPAGEID> m_pageId;
  CMoveSignal m_nextPage;
  CMoveSignal m_previousPage;
  CMoveSignal m_firstPage;
  CMoveSignal m_lastPage;
  CMoveSignal m_navigated;
};
