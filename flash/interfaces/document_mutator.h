// IDocumentMutator: the broker service that carries page changes asked for by scripts (insert,
// delete, clear, rename the current page, read its name) to whoever edits the document (the view).
//
// Rules: the mutator keeps no document state; every request raises its signal, the connected
// handlers do the work synchronously, then the change notification follows. With no handler
// connected a change does nothing but that notification, and GetPageName answers an empty name.
// The page name here is the page's title, never its identifier (tagPAGEID). A handler's owner
// disconnects before it goes. UI thread only.
#pragma once

#include <QString>
#include <functional>

#include "flash/interfaces/component_model.h"

namespace flash {
inline const QString kDocumentMutatorGuid = QStringLiteral("{4036A806-2D2C-44f3-AA8F-66DDB9646461}");
}  // namespace flash

// The mutator's signals, for Disconnect.
enum class MutatorSignal { InsertPage, DeletePage, ClearPage, SetPageName, PageName, DocumentChanged };

class IDocumentMutator : public virtual IGenericBase {
 public:
  virtual void InsertPage() = 0;
  virtual void DeletePage() = 0;
  virtual void ClearPage() = 0;
  virtual void SetPageName(const QString& name) = 0;
  // The value of the last page-name handler called.
  virtual QString GetPageName() = 0;
  virtual void NotifyDocumentChanged() = 0;
  // Each answers the number of connections made to that signal before it.
  virtual int ConnectInsertPage(std::function<void()> handler) = 0;
  virtual int ConnectDeletePage(std::function<void()> handler) = 0;
  virtual int ConnectClearPage(std::function<void()> handler) = 0;
  virtual int ConnectSetPageName(std::function<void(QString)> handler) = 0;
  virtual int ConnectGetPageName(std::function<QString()> handler) = 0;
  virtual int ConnectDocumentChanged(std::function<void()> handler) = 0;
  // Ends one connection of a signal; an unknown index does nothing.
  virtual void Disconnect(MutatorSignal signal, int index) = 0;
};
