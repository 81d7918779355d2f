// The layer chain of a single page: its thirteen layers made innermost first from one table, the
// links between them made once they all stand, and the handles the page keeps into it.
//
// Rules: the head owns the chain (deleting it deletes every layer once); the other handles are
// plain pointers into it. Every layer is made with the same hosts, which outlive it; a layer
// that works with another gets the link after construction, never as a constructor argument, so
// the order of the table is the chain's order and nothing else.
#pragma once

#include "page/layers/layer_hosts.h"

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
struct ISelectedAnnotations;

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
