// RegisterFlashIntegration: the one call by which the program starts the Flash integration (its
// service broker and the container factory that Flash objects get their container from).
//
// Rules: the shell makes the call once at start-up, after it has published its platform services
// and before any page is read; the Flash integration implements it. Until then Flash objects get
// no container (flash_container.h). UI thread only.
#pragma once

void RegisterFlashIntegration();
