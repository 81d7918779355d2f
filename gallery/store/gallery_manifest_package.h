// Collections as one file or folder: collection packages (".gallery", also ".zip": a ZIP archive
// with "imsmanifest.xml" and the item files at its root), legacy collections (".vqc", converted
// both ways by the converter program) and plain folders with the item files copied flat beside
// the manifest. The manifest's Open and WriteFile hand these forms here.
//
// Rules: a package is unpacked into a new "gallery", "gallery1" ... folder of the system
// temporary folder through the core's confined extraction (no entry leaves that folder), and the
// manifest keeps the unpacked flag, so closing it removes the folder. A package that cannot be
// unzipped is an error, never an empty collection. Packages are written from such a folder,
// which is removed afterwards.
#pragma once

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct CGalleryManifest;
class IGalleryProgressObserver;

// The base name of the temporary collection folders.
inline constexpr char16_t kGalleryPackageFolderName[] = u"gallery";

// The Open result of the unpacked folder; E_FAIL when the archive cannot be unzipped.
HRESULT OpenGalleryPackage(CGalleryManifest& manifest, const CFilePath& package, IGalleryProgressObserver* observer);
// Converts into a temporary ".gallery" (left in the temporary root) and opens it; the
// converter's failure otherwise.
HRESULT OpenLegacyGalleryCollection(CGalleryManifest& manifest, const CFilePath& legacy,
                                    IGalleryProgressObserver* observer);
// Every item file of the manifest into the folder under its own name, replacing files there.
HRESULT CopyGalleryItemFiles(const CGalleryManifest& manifest, const CFolderPath& folder);
// The manifest file (with its cache when asked) and every item file, flat, into the folder.
HRESULT WriteGalleryFolder(CGalleryManifest& manifest, const CFolderPath& folder, bool alsoWriteCache);
HRESULT WriteGalleryPackage(CGalleryManifest& manifest, const CFilePath& package);
HRESULT WriteLegacyGalleryCollection(CGalleryManifest& manifest, const CFilePath& legacy);
