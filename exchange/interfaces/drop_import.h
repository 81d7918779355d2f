// The content importer as the whiteboard view's drops reach it: what dragged data holds, the data
// of objects dragged out of a page, and the import of dropped data onto an object or onto the
// page.
//
// Rules: the view's floor may not include the clipboard subsystem, so it calls these through one
// table that the subsystem fills (ClipboardDropImportCalls, below; defined in
// exchange/drop_import_calls.cpp) and the program's start-up hands to the view's builder; there is
// no table of the process. An empty entry answers "nothing": 0 (not ours), no data object, nothing
// imported.
// Each import runs one importer of its own, whose folder is gone when the call returns. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct IAnnotation4Base;
struct IDataObject;
struct IFileConverter;
struct IImportDestination;
struct ITempFileManager;

// How the importer is set up: whether a board is connected, the converters' sound and video
// masks and the converter (null: nothing is converted).
struct CDropImportSetup {
  bool boardConnected = false;
  DWORD soundMask = 0;
  DWORD videoMask = 0;
  IFileConverter* converter = nullptr;
};

struct CDropImportCalls {
  // The DROPKIND_ code of the data (0 nothing importable) and whether it is this process's own
  // (its private payloads, or data marked with its process id, as the gallery's items are).
  int (*classify)(IDataObject* data, bool* isPrivate, DWORD soundMask) = nullptr;
  // A new data object over the objects (the caller's reference), or an error with null.
  HRESULT (*createDataObject)(const std::vector<IAnnotation4Base*>& objects, IDataObject** data) = nullptr;
  // Puts a data object on the clipboard (held there by the subsystem); OleSetClipboard's answer.
  HRESULT (*setClipboard)(IDataObject* data) = nullptr;
  // The data imported into the folder and packaged as gallery items; the packages' paths are
  // handed to the consumer while they exist. The consumer's answer; false when nothing came.
  bool (*dropAsPackages)(IDataObject* data, const CFolderPath& folder, const CDropImportSetup& setup,
                         const std::function<bool(const std::vector<QString>&)>& consume) = nullptr;
  // The data imported for the document (its files' host) through the scratch folder and placed
  // at the page point on the page of that index with the undo kind; the objects added are
  // appended, one reference each.
  HRESULT(*insertAtPoint)
  (IDataObject* data, ITempFileManager* host, const CFolderPath& scratch, const CDropImportSetup& setup, int undoKind,
   float x, float y, IImportDestination* destination, int pageIndex, std::vector<IAnnotation4Base*>* added) = nullptr;
};

// The table of this subsystem's classification, drag data, clipboard and content importer.
CDropImportCalls ClipboardDropImportCalls();
