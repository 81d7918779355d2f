// The document mutator's signals.
#include "flash/script/document_mutator.h"

// Keeps the handlers behind the document requests: a Connect call files a handler with one signal,
// the header's request methods raise that signal, and Disconnect takes the handler out again. The
// number a Connect call returns belongs to that one signal, so it has to be kept together with the
// MutatorSignal value that names it.
CDocumentMutator::CDocumentMutator() {
  Init();
  AddInterface(QStringLiteral("idocumentmutator"), flash::kDocumentMutatorGuid);
}

int CDocumentMutator::ConnectInsertPage(std::function<void()> handler) {
  return m_insertPage.Connect(std::move(handler));
}
int CDocumentMutator::ConnectDeletePage(std::function<void()> handler) {
  return m_deletePage.Connect(std::move(handler));
}
int CDocumentMutator::ConnectClearPage(std::function<void()> handler) {
  return m_clearPage.Connect(std::move(handler));
}
int CDocumentMutator::ConnectSetPageName(std::function<void(QString)> handler) {
  return m_setPageName.Connect(std::move(handler));
}
int CDocumentMutator::ConnectGetPageName(std::function<QString()> handler) {
  return m_pageName.Connect(std::move(handler));
}
int CDocumentMutator::ConnectDocumentChanged(std::function<void()> handler) {
  return m_changed.Connect(std::move(handler));
}

// Covers just the signals of type void(); the two page name signals have other types and give null
// here, as does an unlisted value.
CDocumentMutator::CChangeSignal* CDocumentMutator::ChangeSignal(MutatorSignal signal) {
  switch (signal) {
    case MutatorSignal::InsertPage: return &m_insertPage;
    case MutatorSignal::DeletePage: return &m_deletePage;
    case MutatorSignal::ClearPage: return &m_clearPage;
    case MutatorSignal::DocumentChanged: return &m_changed;
    default: return nullptr;
  }
}

// An index from ConnectClearPage must come back with ClearPage; passed with DeletePage, the same
// number would go to m_deletePage and the clear handler would stay connected.
void CDocumentMutator::Disconnect(MutatorSignal signal, int index) {
  if (signal == MutatorSignal::SetPageName) {
    m_setPageName.Disconnect(index);
  } else if (signal == MutatorSignal::PageName) {
    m_pageName.Disconnect(index);
  } else if (CChangeSignal* change = ChangeSignal(signal)) {
    change->Disconnect(index);
  }
}
