// The application's one tool manager, for the few users that are made without one in hand (the
// board tool mapper, made by the view without arguments).
//
// Rules: the application installs its tool manager right after making it and removes it (null)
// before deleting it; the pointer is not owned. UI thread only.
#pragma once

class CToolManager;

void SetApplicationToolManager(CToolManager* manager);
// Null until one is installed.
CToolManager* GetApplicationToolManager();
