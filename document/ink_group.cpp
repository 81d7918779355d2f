// The installed ink group maker.
#include "document/ink_group.h"

namespace {
InkGroupMaker g_maker = nullptr;
}

InkGroupMaker SetInkGroupMaker(InkGroupMaker maker) {
  InkGroupMaker old = g_maker;
  g_maker = maker;
  return old;
}

std::unique_ptr<IInkGroup> CreateInkGroup(ITempFileManager* files) {
  return g_maker ? g_maker(files) : nullptr;
}
