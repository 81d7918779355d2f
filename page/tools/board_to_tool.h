// CBoardToTool: the board's pen-tray tool description (one short XML element for one board
// pointer: a pen, the highlighter, the eraser, a line, a creative pen, a shape, or no tool) turned
// into that pointer's tool in the application's tool manager.
//
// Rules: a board contact is the pointer id the page receives, everywhere. The description is
// input: it is parsed by the guarded XML reader, attributes that are missing or unreadable keep
// their presets, and an opacity outside 0 to 1 is taken as the nearest end. Text that does not
// parse changes no tool. The mapper keeps no state of its own; it works on the tool manager it is
// given (not owned), which outlives it. UI thread only.
#pragma once

#include <string_view>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IToolManager;

class CBoardToTool {
 public:
  explicit CBoardToTool(IToolManager* manager) : m_manager(manager) {}
  virtual ~CBoardToTool() = default;

  // Gives the contact the described tool and makes it the current contact (contact 0 when the
  // tool is the selection tool). E_INVALIDARG for text that is not XML; E_UNEXPECTED without a
  // tool manager.
  HRESULT ApplyBoardToolXml(LONG contact, std::string_view text);

 private:
  IToolManager* m_manager;
};
