// The thirteen layers of a page, from the head down. Each is made with the one below it as its
// next layer, so the table is built from its end; reordering or replacing a layer is one line.
// The links between layers and the movies' subscriptions follow in one step once all stand.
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

// One layer of the table: made with the hosts and its next layer, and kept in its handle.
template <class Layer, Layer* CLayerChain::*Handle>
CPageLayer* Make(const CLayerHosts& hosts, CPageLayer* next, CLayerChain* chain) {
  return chain->*Handle = new Layer(hosts, next);
}

CPageLayer* MakeSelection(const CLayerHosts& hosts, CPageLayer* next, CLayerChain* chain) {
  auto* layer = new CSelectedAnnotationLayer(hosts, next);
  chain->selectionLayer = layer;
  chain->selection = layer;
  return layer;
}

constexpr std::array<MakeLayer, 13> kLayers{{
    Make<CLensLayer, &CLayerChain::lens>,
    Make<CScreenShadeLayer, &CLayerChain::shade>,
    Make<CTextEditingLayer, &CLayerChain::text>,
    Make<CEnhancedFlashLayer, &CLayerChain::flash>,
    Make<CAnnotationCreationLayer, &CLayerChain::creation>,
    Make<CEraserLayer, &CLayerChain::eraser>,
    Make<CDragAndDropLayer, &CLayerChain::dragDrop>,
    MakeSelection,
    Make<CDOMEventLayer, &CLayerChain::domEvents>,
    Make<CShowLinksLayer, &CLayerChain::links>,
    Make<CForegroundLayer, &CLayerChain::foreground>,
    Make<CRectangleSelectionLayer, &CLayerChain::band>,
    Make<CTemplateLayer, &CLayerChain::sheet>,
}};

// The links between layers, and the movies' messages, once every layer stands.
void ConnectLayers(const CLayerChain& chain) {
  chain.flash->SetDragDropLayer(chain.dragDrop);
  chain.selectionLayer->SetDragDropLayer(chain.dragDrop);
  chain.selectionLayer->SetForegroundLayer(chain.foreground);
  chain.flash->ConnectInjection();
  chain.flash->ConnectWindowControl();
  chain.flash->ConnectDragAndDrop();
  chain.selectionLayer->ConnectMovieWindowControl();
}

}  // namespace

CLayerChain BuildLayerChain(const CLayerHosts& hosts) {
  CLayerChain chain;
  CPageLayer* next = nullptr;
  for (auto make = kLayers.rbegin(); make != kLayers.rend(); ++make) next = (*make)(hosts, next, &chain);
  chain.head = next;
  ConnectLayers(chain);
  return chain;
}
