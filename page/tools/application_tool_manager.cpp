/*
 * Holds the pointer both functions share, null at start and never deleted here.
 */
#include "page/tools/application_tool_manager.h"

namespace {
CToolManager* g_toolManager = nullptr;
}  // namespace

void SetApplicationToolManager(CToolManager* manager) { g_toolManager = manager; }

CToolManager* GetApplicationToolManager() { return g_toolManager; }
