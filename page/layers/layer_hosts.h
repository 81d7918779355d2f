// CLayerHosts: the services every layer of a page's chain is made with, handed over in one call.
//
// Rules: a layer takes from it what it uses and keeps those pointers, never the struct; the hosts
// outlive the chain. Links between layers are not hosts: the chain makes them once every layer
// stands.
#pragma once

#include "platform/win/types.h"

struct IDocumentUIState;
struct IToolManager;
struct IWhiteboardPageUtilities;

struct CLayerHosts {
  HWND windowInfo = nullptr;  // the window the page draws in
  IToolManager* tools = nullptr;
  IDocumentUIState* uiState = nullptr;
  IWhiteboardPageUtilities* page = nullptr;
};
