// The built-in tools: the palette of a fresh tool set, which also replaces any list that a tool set
// file holds too few tools of (6 pens, 2 highlighters, 7 creative pens, 6 text tools, 8 connectors,
// 15 shapes, 3 erasers). Erasers and creative pens always come from here.
//
// Rules: the tools are data, transcribed once into the tables of builtin_tools.cpp,
// builtin_shapes.cpp and builtin_fancy_pens.cpp; reordering or replacing a tool is one line there.
// The images are not owned and must outlive the tools.
#pragma once

#include <string>
#include <vector>

#include "page/tools/drawing_tool.h"

class ZDImage;

struct CToolImages {
  ZDImage* pen = nullptr;
  ZDImage* highlighter = nullptr;
  // Small, medium and large; a missing one leaves its eraser without a picture.
  std::vector<ZDImage*> erasers;
};

// Appends new tools of the kind (one reference each) in palette order; nothing for kinds 0 and 1.
void AppendBuiltInTools(LONG kind, const CToolImages& images, std::vector<CDrawingTool*>& tools);
// How many built-in tools of the kind there are.
size_t BuiltInToolCount(LONG kind);

// The shapes' SVG elements, and the creative pens' (defined beside their tables).
size_t BuiltInShapeCount();
std::string BuiltInShapeSvg(size_t index);
size_t BuiltInFancyPenCount();
std::string BuiltInFancyPenSvg(size_t index);
