// IPageNavigator: the broker service that carries page moves asked for by scripts to whoever shows
// the document (the view), and tagPAGEID, the page identifier that crosses between them.
//
// Rules: the navigator keeps no page state; every request raises its signal and the connected
// handlers do the work, synchronously, before the request returns. With no handler connected a
// request does nothing and GetPageId answers an empty identifier. A handler's owner disconnects
// before it goes. UI thread only.
#pragma once

#include <QString>
#include <functional>

#include "flash/interfaces/component_model.h"

namespace flash {
inline const QString kPageNavigatorGuid = QStringLiteral("{706C572F-C69D-495d-B2A2-0CF23A639344}");
}  // namespace flash

// The key under which the document's page list holds a page (not the page's title).
struct tagPAGEID {
  QString id;
};

// The navigator's signals, for Disconnect.
enum class NavigatorSignal { DisplayPage, PageId, NextPage, PreviousPage, FirstPage, LastPage, Navigated };

class IPageNavigator : public virtual IGenericBase {
 public:
  virtual void DisplayPage(tagPAGEID page) = 0;
  // The value of the last page-identifier handler called.
  virtual tagPAGEID GetPageId() = 0;
  // Each move raises its own signal, then the navigation notification.
  virtual void NextPage() = 0;
  virtual void PreviousPage() = 0;
  virtual void FirstPage() = 0;
  virtual void LastPage() = 0;
  virtual void NotifyNavigated() = 0;
  // Each answers the number of connections made to that signal before it.
  virtual int ConnectDisplayPage(std::function<void(tagPAGEID)> handler) = 0;
  virtual int ConnectGetPageId(std::function<tagPAGEID()> handler) = 0;
  virtual int ConnectNextPage(std::function<void()> handler) = 0;
  virtual int ConnectPreviousPage(std::function<void()> handler) = 0;
  virtual int ConnectFirstPage(std::function<void()> handler) = 0;
  virtual int ConnectLastPage(std::function<void()> handler) = 0;
  virtual int ConnectNavigated(std::function<void()> handler) = 0;
  // Ends one connection of a signal; an unknown index does nothing.
  virtual void Disconnect(NavigatorSignal signal, int index) = 0;
};
