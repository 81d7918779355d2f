// ITempFileManager: the document's working-folder service, as the page objects use it.
//
// Rules: the document hands it to every annotation it creates; the annotation keeps the pointer
// without a reference (the document outlives its annotations). It may be null (the converter,
// objects made without a document); file references are then used as they are. The document model
// implements it; tests use the recording fake in tests/fakes.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/files/path.h"
#include "platform/com/hresult.h"

struct IAnnotation4Base;
class CPageSvgContent;
class TiXmlElement;
class ZDImage;

using CPageRecordList = std::vector<std::unique_ptr<CPageSvgContent>>;

struct ITempFileManager {
  // The full path of a stored file reference; never fails (an empty path means "no such file").
  // A reference whose first 18 characters are "file://attachments" (compared without case) names a
  // file in the working folder's "attachments" folder: the rest after its first 19 characters must
  // be a plain file name (no separator, not "." or ".."), and an existing file is answered only when
  // its canonical form (symbolic links resolved) lies inside the attachments folder; any other
  // reference of that kind answers an empty path. Any other reference is looked up among the working
  // folder's files by name and gives that file's full path, or an empty path.
  virtual CFilePath ResolveFileLink(const QString& reference) = 0;
  // Copies a file into the working folder under a unique name made from the preferred base name
  // ("temp" when empty); an identical file already there gives its token and the copy is dropped.
  // E_INVALIDARG for an empty or missing source, E_UNEXPECTED when the copy fails, else S_OK.
  virtual HRESULT AddFile(const CFilePath& source, const QString& preferredBaseName, QString* token, bool copy) = 0;
  virtual HRESULT AddFileByCopy(const CFilePath& source, const QString& preferredBaseName, QString* token) {
    return AddFile(source, preferredBaseName, token, true);
  }
  // Content import. Managers without it answer E_NOTIMPL (ImportPackageFile: nothing read).
  //
  // Page objects made from the files, appended to the list (a new reference each); the files are
  // consumed (moved into the working folder or deleted once imported). A file that makes no object
  // becomes an attachment with a link object. Per-file failures are not reported.
  virtual HRESULT InsertFileByExtension(const std::vector<CFilePath>& files,
                                        std::vector<IAnnotation4Base*>* annotations) {
    (void)files;
    (void)annotations;
    return E_NOTIMPL;
  }
  // The same for files that must stay untouched: each is copied to the scratch folder first.
  virtual HRESULT InsertFileCopies(const std::vector<CFilePath>& files, std::vector<IAnnotation4Base*>* annotations) {
    (void)files;
    (void)annotations;
    return E_NOTIMPL;
  }
  // Template and background gallery items and whole documents read as pages; answers the number
  // of files in the list.
  virtual int ImportPackageFile(const std::vector<CFilePath>& files, CPageRecordList* records) {
    (void)files;
    (void)records;
    return 0;
  }
  // Page objects (or one page) from a pasted or dropped SVG element; each Flash movie named by a
  // child "flash" element first gets a folder of its own, and the element is changed to name it.
  virtual HRESULT ReadAnnotationElement(TiXmlElement* element, std::vector<IAnnotation4Base*>* annotations) {
    (void)element;
    (void)annotations;
    return E_NOTIMPL;
  }
  virtual HRESULT ReadPageElement(TiXmlElement* element, std::unique_ptr<CPageSvgContent>* record) {
    (void)element;
    (void)record;
    return E_NOTIMPL;
  }
  // The working folder's loaded image of the file (kept by the manager), or null.
  virtual ZDImage* GetImage(const QString& token) = 0;
  // The reduced image kept for the file, or null.
  virtual ZDImage* GetPreviewImage(const QString& token) = 0;
  // Copies the video player movie and its skin into the working folder and builds its properties
  // text for the video token.
  virtual HRESULT ImportVideo(const QString& videoToken, CFilePath* playerMovie, QString* propertiesText,
                              const QString& currentPersistence) = 0;
  // True when the working folder holds a Flash movie, known from its movie folders without
  // reading a page: lets the program start the movie player early. Managers without movie
  // folders answer false.
  virtual bool HoldsFlashMovies() const { return false; }
  // The working folder itself (the root of every file above); empty for a manager without one.
  virtual CFolderPath GetWorkingFolder() const { return {}; }

 protected:
  ~ITempFileManager() = default;
};
