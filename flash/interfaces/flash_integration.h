// RegisterFlashIntegration: the one call by which the program starts the Flash integration (its
// service broker and the container factory that Flash objects get their container from).
//
// Rules: the shell makes the call once at start-up, after it has published its platform services
// and before any page is read; the Flash integration implements it. Until then Flash objects get
// no container (flash_container.h). UI thread only.
#pragma once

#include "platform/com/hresult.h"

void RegisterFlashIntegration();
// Starts opening the movie player from the event loop, so the first movie of a lesson that holds
// one is ready sooner; without a player it does nothing. Called when such a lesson opens.
void PreloadFlashPlayer();
// S_OK when the movie player can be had on this machine (its library loads and its files are
// present), E_FAIL otherwise. Opens the player the first time it is asked.
HRESULT IsFlashPlayerInstalled();
