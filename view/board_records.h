// Board-drawn records: the finished objects and erase strokes the board software sends as XML text
// in screen coordinates, with the board's number in a trailing "<board-number …>" element.
//
// Rules: the text is outside input. The object's XML goes through the guarded XML reader; numbers
// are read without the process locale; a text that does not parse, or has no point list, gives
// nothing. The board number is read both inside quotes (<board-number "2"/>) and bare
// (<board-number 2/>); anything else reads as 0.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CBoardRecord {
  bool erase = false;     // an erase stroke, replayed as an eraser
  std::string objectXml;  // the text before the board-number element
  int boardNumber = 0;
};

struct CEraseStroke {
  int strokeWidth = -1;  // -1 when the record has none
  std::vector<std::pair<float, float>> points;
};

CBoardRecord SplitBoardRecord(std::string_view text);
int ReadBoardNumber(std::string_view text);

// The root element's point list moved by each point's transform and written back, serialised
// again; nothing when the XML does not parse or has no points.
std::optional<std::string> TransformBoardPoints(std::string_view objectXml,
                                                const std::function<void(float*, float*)>& transform);

CEraseStroke ReadEraseStroke(std::string_view text);
