// Plays Windows-metafile records into a device context through the program's WMF reader, so that
// metafile rendering of the core library (PlayMetaFile, and enhanced metafiles made of Windows
// records) draws WMF pictures.
//
// Rules: the records are read as a whole before anything is drawn, so a refused or damaged picture
// draws nothing and answers FALSE. The picture's window (its SETWINDOWORG and SETWINDOWEXT records,
// else the device context's window) maps onto the device context's viewport in the isotropic and
// anisotropic mapping modes; in the other modes one logical unit is one pixel.
#pragma once

#include <QByteArray>

#include "platform/win/gdi.h"

BOOL PlayWmfRecords(HDC hdc, const QByteArray& records);

// Installs PlayWmfRecords as the Windows-metafile player, keeping the enhanced-metafile player in
// place. The element factory calls it once, when the first page object is made, so every program
// that uses the annotation layer has it; calling it again changes nothing.
void InstallWmfMetafilePlayer();
