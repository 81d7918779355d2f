// The built-in creative pens as data: seven "fancypen" groups of ink layers, as the page file
// writes them. Pens 3 and 4 tile small pictures of our own (a striped square, 24 by 24 pixels,
// and a dot, 8 by 8) embedded as PNG data; pens 5 to 7 stamp a star, a face and a flower.
#include <iterator>

#include "page/tools/builtin_tools.h"

namespace {

// One solid layer: a polyline template whose stroke width is added to the pen's.
#define PAGORA_SOLID_LAYER(order, colour, width, extra) \
  "<g class=\"penink\" inkstyle=\"1\" order=\"" order   \
  "\"><polyline points=\"0.0,0.0 100.0,100.0 \" "       \
  "fill=\"none\" stroke=\"" colour "\" stroke-width=\"" width "\"" extra "/></g>"
#define PAGORA_SOFT_LAYER(width, opacity) \
  PAGORA_SOLID_LAYER("1", "#000000", width, " opacity=\"" opacity "\" PicStroke=\"1\"")
#define PAGORA_BLACK_ELLIPSE(cx, cy, rx, ry, fill, extra)                         \
  "<ellipse cx=\"" cx "\" cy=\"" cy "\" rx=\"" rx "\" ry=\"" ry "\" fill=\"" fill \
  "\" stroke=\"#000000\" "                                                        \
  "stroke-width=\"1\"" extra "/>"
#define PAGORA_PETAL(cx, cy, degrees) \
  PAGORA_BLACK_ELLIPSE(cx, cy, "6.50", "13.00", "#ffffff", " transform=\"rotate(" degrees "," cx "," cy ")\"")

constexpr const char* kFancyPens[] = {
    // 1: a soft brush, nine black strokes from wide and faint to narrow and dark.
    "<g class=\"fancypen\" pentype=\"1\" stroke-width=\"12\" points=\"\">"  //
    PAGORA_SOFT_LAYER("0", "0.10") PAGORA_SOFT_LAYER("-2", "0.15") PAGORA_SOFT_LAYER("-4", "0.20")
        PAGORA_SOFT_LAYER("-6", "0.25") PAGORA_SOFT_LAYER("-8", "0.30") PAGORA_SOFT_LAYER("-10", "0.35")
            PAGORA_SOFT_LAYER("-12", "0.45") PAGORA_SOFT_LAYER("-14", "0.65") PAGORA_SOFT_LAYER("-16", "0.95") "</g>",
    // 2: three stripes, blue outside, yellow, red inside.
    "<g class=\"fancypen\" pentype=\"1\" stroke-width=\"12\" points=\"\">"  //
    PAGORA_SOLID_LAYER("1", "#0000ff", "0", "") PAGORA_SOLID_LAYER("2", "#ffff00", "-6", "")
        PAGORA_SOLID_LAYER("3", "#ff0000", "-12", "") "</g>",
    // 3: blue with a striped tile.
    "<g class=\"fancypen\" pentype=\"2\" stroke-width=\"21\" points=\"\">"  //
    PAGORA_SOLID_LAYER("1", "#0000ff", "0", "")
    "<g class=\"penink\" inkstyle=\"2\" order=\"2\" width=\"-4\" tiled_size=\"20\">"
    "<image x=\"0\" y=\"0\" width=\"24\" height=\"24\" xlink:href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAYAAADgdz34AAAAOklEQVR42mP4f4LhPzJmQAOUyjPQ0nCwGC0Nh1tAK8MJBhnVLR81nP6Gj+aD0XwwavhoPhjNB0PFcAAfdx7ujApn/wAAAABJRU5ErkJggg==\"/></g></g>",
    // 4: blue with a tile of dots.
    "<g class=\"fancypen\" pentype=\"2\" stroke-width=\"21\" points=\"\">"  //
    PAGORA_SOLID_LAYER("1", "#0000ff", "0", "")
    "<g class=\"penink\" inkstyle=\"2\" order=\"2\" width=\"-4\" tiled_size=\"30\">"
    "<image x=\"2\" y=\"1\" width=\"8\" height=\"8\" xlink:href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAYAAADED76LAAAAHElEQVR42mNgIBb8Z2j4j4zxSmIoooMCgo7EBwAab0/BijJXCAAAAABJRU5ErkJggg==\"/></g></g>",
    // 5: stars stamped along the stroke.
    "<g class=\"fancypen\" pentype=\"3\" stroke-width=\"21\" image_size=\"0\" points=\"\">"
    "<g class=\"penink\" inkstyle=\"3\" need_regen=\"true\" order=\"2\"><g class=\"imageink\" anno_num=\"1\">"
    "<path fill=\"#ffff00\" stroke=\"#0000A0\" stroke-width=\"2\" PicFill=\"1\" fill-rule=\"evenodd\" "
    "d=\"M17.00 3.00 L19.44 10.61 L27.00 10.61 L20.95 15.39 L23.13 23.00 L17.00 18.49 L10.87 23.00 "
    "L13.05 15.39 L7.00 10.61 L14.56 10.61 z\"/></g></g></g>",
    // 6: smiling faces.
    "<g class=\"fancypen\" pentype=\"3\" stroke-width=\"21\" image_size=\"0\" points=\"\">"
    "<g class=\"penink\" inkstyle=\"3\" need_regen=\"true\" order=\"2\"><g class=\"imageink\" anno_num=\"1\">"
    "<g class=\"metafile\">"  //
    PAGORA_BLACK_ELLIPSE("34.33", "37.05", "31.33", "34.05", "#ffff00", "")
        PAGORA_BLACK_ELLIPSE("36.50", "43.00", "17.50", "17.00", "#ffff00", "")
    "<path fill=\"#ffff00\" stroke=\"#ffff00\" stroke-width=\"1\" PicFill=\"1\" fill-rule=\"evenodd\" "
    "d=\"M13.00 24.00 L58.00 24.00 L58.00 42.00 L13.00 42.00 z\"/>"  //
    PAGORA_BLACK_ELLIPSE("26.83", "26.56", "3.83", "8.56", "#000000", "")
        PAGORA_BLACK_ELLIPSE("42.83", "26.56", "3.83", "8.56", "#000000", "") "</g></g></g></g>",
    // 7: a black and a blue stroke with flowers stamped on them.
    "<g class=\"fancypen\" pentype=\"3\" stroke-width=\"21\" image_size=\"0\" points=\"\">"  //
    PAGORA_SOLID_LAYER("1", "#000000", "0", "") PAGORA_SOLID_LAYER("1", "#0080c0", "-2", "")
    "<g class=\"penink\" inkstyle=\"3\" need_regen=\"true\" order=\"2\"><g class=\"imageink\" anno_num=\"1\">"
    "<g class=\"metafile\">"  //
    PAGORA_PETAL("28.50", "14.00", "355.24") PAGORA_PETAL("40.50", "20.00", "41.50")
        PAGORA_PETAL("43.50", "33.00", "99.21") PAGORA_PETAL("35.50", "43.00", "152.02")
            PAGORA_PETAL("22.50", "45.00", "203.81") PAGORA_PETAL("13.50", "34.00", "69.27")
                PAGORA_PETAL("16.50", "19.00", "124.59")
                    PAGORA_BLACK_ELLIPSE("28.50", "30.00", "7.50", "8.00", "#ffff00", "") "</g></g></g></g>",
};

#undef PAGORA_PETAL
#undef PAGORA_BLACK_ELLIPSE
#undef PAGORA_SOFT_LAYER
#undef PAGORA_SOLID_LAYER

}  // namespace

size_t BuiltInFancyPenCount() { return std::size(kFancyPens); }

std::string BuiltInFancyPenSvg(size_t index) { return index < std::size(kFancyPens) ? kFancyPens[index] : ""; }
