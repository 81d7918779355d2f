// The layer chain of a single page: its thirteen layers made innermost first from one table, and
// the handles the page keeps into it.
//
// Rules: the head owns the chain (deleting it deletes every layer once); the other handles are
// plain pointers into it, null for layers that are still pass-through. The hosts outlive it.
#pragma once

#include "platform/win/types.h"

class CAnnotationCreationLayer;
class CDOMEventLayer;
class CDragAndDropLayer;
class CEnhancedFlashLayer;
class CEraserLayer;
class CForegroundLayer;
class CLensLayer;
class CPageLayer;
class CRectangleSelectionLayer;
class CScreenShadeLayer;
class CSelectedAnnotationLayer;
class CShowLinksLayer;
class CTemplateLayer;
class CTextEditingLayer;
struct IDocumentUIState;
struct ISelectedAnnotations;
struct IToolManager;
struct IWhiteboardPageUtilities;

struct CLayerHosts {
  HWND windowInfo = nullptr;
  IToolManager* tools = nullptr;
  IDocumentUIState* uiState = nullptr;
  IWhiteboardPageUtilities* page = nullptr;
};

struct CLayerChain {
  CPageLayer* head = nullptr;  // owning
  CLensLayer* lens = nullptr;
  CScreenShadeLayer* shade = nullptr;
  CTextEditingLayer* text = nullptr;
  CAnnotationCreationLayer* creation = nullptr;
  CEnhancedFlashLayer* flash = nullptr;
  CForegroundLayer* foreground = nullptr;
  CDragAndDropLayer* dragDrop = nullptr;
  CTemplateLayer* sheet = nullptr;
  CSelectedAnnotationLayer* selectionLayer = nullptr;
  ISelectedAnnotations* selection = nullptr;
  CEraserLayer* eraser = nullptr;
  CDOMEventLayer* domEvents = nullptr;
  CShowLinksLayer* links = nullptr;
  CRectangleSelectionLayer* band = nullptr;
};

CLayerChain BuildLayerChain(const CLayerHosts& hosts);
