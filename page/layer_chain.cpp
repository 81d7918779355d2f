// The thirteen layers of a page, from the head down. Each is made with the one below it as its
// next layer, so the table is built from its end; reordering or replacing a layer is one line.
// Layers still to come pass everything on (CPageLayer's defaults) and keep their place.
#include "page/layer_chain.h"

#include <array>

#include "page/layers/annotation_creation_layer.h"
#include "page/layers/dom_event_layer.h"
#include "page/layers/drag_and_drop_layer.h"
#include "page/layers/enhanced_flash_layer.h"
#include "page/layers/eraser_layer.h"
#include "page/layers/foreground_layer.h"
#include "page/layers/lens_layer.h"
#include "page/layers/rectangle_selection_layer.h"
#include "page/layers/screen_shade_layer.h"
#include "page/layers/selected_annotation_layer.h"
#include "page/layers/show_links_layer.h"
#include "page/layers/template_layer.h"
#include "page/layers/text_editing_layer.h"

namespace {

using MakeLayer = CPageLayer* (*)(const CLayerHosts& hosts, CPageLayer* next, CLayerChain* chain);

struct LayerEntry {
  const char* name;
  MakeLayer make;
};

CPageLayer* PassThrough(const CLayerHosts&, CPageLayer* next, CLayerChain*) { return new CPageLayer(next); }

constexpr std::array<LayerEntry, 13> kLayers{{
    {"CLensLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->lens = new CLensLayer(h.uiState, h.page, next);
     }},
    {"CScreenShadeLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->shade = new CScreenShadeLayer(h.tools, h.uiState, h.page, next);
     }},
    {"CTextEditingLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->text = new CTextEditingLayer(h.tools, h.uiState, h.page, next);
     }},
    {"CEnhancedFlashLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       chain->flash = new CEnhancedFlashLayer(h.tools, h.uiState, h.page, next);
       chain->flash->SetDragDropLayer(chain->dragDrop);
       return chain->flash;
     }},
    {"CAnnotationCreationLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->creation = new CAnnotationCreationLayer(h.tools, h.uiState, h.page, next);
     }},
    {"CEraserLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->eraser = new CEraserLayer(h.tools, h.uiState, h.page, next);
     }},
    {"CDragAndDropLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       chain->dragDrop = new CDragAndDropLayer(h.uiState, h.page, next);
       if (chain->selectionLayer) chain->selectionLayer->SetDragDropLayer(chain->dragDrop);
       return chain->dragDrop;
     }},
    {"CSelectedAnnotationLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       auto* layer = new CSelectedAnnotationLayer(h.tools, h.uiState, h.page, chain->foreground, next);
       chain->selectionLayer = layer;
       chain->selection = layer;
       return layer;
     }},
    {"CDOMEventLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->domEvents = new CDOMEventLayer(h.uiState, h.page, next);
     }},
    {"CShowLinksLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->links = new CShowLinksLayer(h.uiState, h.page, next);
     }},
    {"CForegroundLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->foreground = new CForegroundLayer(h.windowInfo, h.tools, h.page, next);
     }},
    {"CRectangleSelectionLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->band = new CRectangleSelectionLayer(h.tools, h.uiState, h.page, next);
     }},
    {"CTemplateLayer",
     [](const CLayerHosts& h, CPageLayer* next, CLayerChain* chain) -> CPageLayer* {
       return chain->sheet = new CTemplateLayer(h.page, next);
     }},
}};

}  // namespace

CLayerChain BuildLayerChain(const CLayerHosts& hosts) {
  CLayerChain chain;
  CPageLayer* next = nullptr;
  for (auto entry = kLayers.rbegin(); entry != kLayers.rend(); ++entry) next = entry->make(hosts, next, &chain);
  chain.head = next;
  // The movies' messages reach the layers once the chain stands.
  if (chain.flash) {
    chain.flash->ConnectInjection();
    chain.flash->ConnectWindowControl();
    chain.flash->ConnectDragAndDrop();
  }
  if (chain.selectionLayer) chain.selectionLayer->ConnectMovieWindowControl();
  return chain;
}
