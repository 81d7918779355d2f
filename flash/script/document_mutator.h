// CDocumentMutator: the document mutator service (flash/interfaces/document_mutator.h) as six
// signals.
//
// Rules: see the interface. Each change raises its own signal first; the change notification
// follows once every handler of the change has returned. UI thread only.
#pragma once

#include "flash/interfaces/document_mutator.h"
#include "flash/interfaces/indexed_signal.h"
#include "flash/script/value_signal.h"

class CDocumentMutator final : public IDocumentMutator {
 public:
  CDocumentMutator();

  void InsertPage() override { Change(m_insertPage); }
  void DeletePage() override { Change(m_deletePage); }
  void ClearPage() override { Change(m_clearPage); }
  void SetPageName(const QString& name) override {
    m_setPageName(QString(name));
    m_changed();
  }
  QString GetPageName() override { return m_pageName(); }
  void NotifyDocumentChanged() override { m_changed(); }
  int ConnectInsertPage(std::function<void()> handler) override;
  int ConnectDeletePage(std::function<void()> handler) override;
  int ConnectClearPage(std::function<void()> handler) override;
  int ConnectSetPageName(std::function<void(QString)> handler) override;
  int ConnectGetPageName(std::function<QString()> handler) override;
  int ConnectDocumentChanged(std::function<void()> handler) override;
  void Disconnect(MutatorSignal signal, int index) override;

 private:
  using CChangeSignal = CIndexedSignal<void()>;
  void Change(CChangeSignal& change) {
    change();
    m_changed();
  }
  CChangeSignal* ChangeSignal(MutatorSignal signal);

  CChangeSignal m_insertPage;
  CChangeSignal m_deletePage;
  CChangeSignal m_clearPage;
  CIndexedSignal<void(QString)> m_setPageName;
  CValueSignal<QString> m_pageName;
  CChangeSignal m_changed;
};
