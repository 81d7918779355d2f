// CViewScriptConnections: the view's side of the script services — its references to the page
// navigator, the document mutator and the script service, the view's page handlers connected to
// their signals, and the script scope of the document the view shows.
//
// Rules: the connections are made when the view is built, with the services the broker has then
// (none: scripts do nothing in this view), and ended when it goes, so no signal reaches a view
// that has gone. Each document the view is given gets a scope of its own, closed when the view
// takes another document or goes. UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "flash/interfaces/component_model.h"
#include "flash/interfaces/document_mutator.h"
#include "flash/interfaces/page_navigator.h"
#include "flash/interfaces/script_service.h"

class CWhiteboardView;

class CViewScriptConnections {
 public:
  explicit CViewScriptConnections(CWhiteboardView* view);
  ~CViewScriptConnections();
  CViewScriptConnections(const CViewScriptConnections&) = delete;
  CViewScriptConnections& operator=(const CViewScriptConnections&) = delete;

  // The view shows another document (or none): the old one's scope goes, the new one gets its own.
  void OnDocumentChanged(bool hasDocument);
  // Runs the scripts in order in the document's scope; without the service they are dropped.
  void RunScripts(const std::vector<QString>& scripts);

 private:
  void ConnectNavigator(CWhiteboardView* view);
  void ConnectMutator(CWhiteboardView* view);

  CComponentRef<IPageNavigator> m_navigator;
  CComponentRef<IDocumentMutator> m_mutator;
  CComponentRef<IScriptService> m_scripts;
  std::vector<std::pair<NavigatorSignal, int>> m_navigatorConnections;
  std::vector<std::pair<MutatorSignal, int>> m_mutatorConnections;
  int m_requestConnection = -1;
  int m_scope = 0;
};
