// Format tests and readers over OLE data objects: what a clipboard entry or a drop offers (text,
// pictures, ink, links, files, the private payloads), the files it names (CF_HDROP and the
// shell's virtual files), and the kind of content it holds.
//
// Rules: each takes the data object borrowed and keeps nothing. A format counts as offered when
// QueryGetData accepts it in its own medium (global memory for text, the private formats,
// CF_DIB and CF_HDROP; a stream for "PNG" and ink; the metafile media for metafiles). Every
// payload comes from another program: blocks are read within their size only, names from them
// never reach a path unsanitised, and a missing or unreadable format answers "none".
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "exchange/interfaces/classify_data_object.h"
#include "platform/com/data_object.h"

struct IAnnotation4Base;
class CFolderPath;

// The format's number as it is asked with its own medium.
bool IsFormatOffered(IDataObject* object, UINT format);
// The medium a format is carried in between programs.
DWORD MediumOfFormat(UINT format);
// A new movable block holding a copy of the bytes; null when memory runs out.
HGLOBAL CopyBytesToGlobal(const void* bytes, size_t count);

// The registered name of the preview-picture path's format.
inline const QString kPreviewPngPathFormat = QStringLiteral("PGR_PREVIEWPNGPATH");

bool HasPreviewPngPath(IDataObject* object);
// The path (UTF-16, ended by a zero or the block's end); empty when there is none.
QString GetPreviewPngPath(IDataObject* object);
// The number of "Ink Serialized Format" when the object offers it, else 0.
UINT GetInkFormatIfPresent(IDataObject* object);
// Pen strokes from serialized ink (exchange/paste_conversion.cpp): through the system's ink
// objects, which this platform lacks, so the failure of making them (REGDB_E_CLASSNOTREG).
HRESULT CreateInkAnnotationsFromDataObject(DWORD flags, std::vector<IAnnotation4Base*>* annotations,
                                           IDataObject* object);
// Hundredths of a millimetre to screen pixels.
void HimetricToPixels(const POINT& in, POINT* out);
// 0 without CF_TEXT (a source of wide text only is not taken as text); else the first offered of
// "Rich Text Format Without Objects", "Rich Text Format", "RichEdit Text and Objects",
// CF_UNICODETEXT, and failing those CF_TEXT.
UINT GetRichTextFormat(IDataObject* object);
// The text of a text format: CF_UNICODETEXT as UTF-16, CF_TEXT and the RTF formats as 8-bit
// Windows-1252, up to the first zero or the block's end; empty for any other format.
QString GetRichTextFromDataObject(UINT format, IDataObject* object);
// A text object from the format GetRichTextFormat names, the caller's reference; services is
// the document's ITempFileManager or null. Plain text in Times New Roman at 20 points (an address
// alone becomes a link), RTF as it is; E_INVALIDARG for anything else.
HRESULT CreateTextAnnotationFromDataObject(void* services, IDataObject* object, IAnnotation4Base** annotation);
// A copy of CF_DIB whose header and pixels are complete, or null (metafiles are not drawn here).
HGLOBAL GetDibFromDataObject(IDataObject* object);

// Whether "PGRProcessID" names this process.
bool IsFromThisProcess(IDataObject* object);
// The private object (page) format when the data is this process's own and offers it, else 0.
UINT GetPrivateFormatIfSameProcess(IDataObject* object);
UINT GetPrivatePageFormatIfSameProcess(IDataObject* object);
// The first offered of "PNG", CF_ENHMETAFILE, CF_METAFILEPICT, CF_DIB; else 0.
UINT GetImageFormat(IDataObject* object);
// The 8-bit text of a format up to its first zero; false when it cannot be got.
bool GetDataObjectText(IDataObject* object, UINT format, std::string* text);

// One entry of a file-group descriptor: the name as offered and, when the descriptor gives
// it, the file's size.
struct CVirtualFileEntry {
  QString name;
  bool hasSize = false;
  ULONGLONG size = 0;
};
// The entries of a descriptor block (a 32-bit count, then 332-byte ANSI descriptors with the
// name at byte 72); false when the block is shorter than its count says.
bool ReadFileGroupDescriptor(const BYTE* bytes, size_t size, std::vector<CVirtualFileEntry>* entries);
// The last component of a foreign file name with the characters no file name may hold removed;
// empty for a name that is left empty, "." or "..".
QString SanitiseVirtualFileName(const QString& name);

// The names of the offered files, and the format they came from: the file-group descriptor's
// names when it can be read, else CF_HDROP's paths, else 0.
UINT GetOfferedFileNames(IDataObject* object, std::vector<QString>* names);
// total: the offered names; matches: those whose extension (from the last ".", with it) is in
// the ";"-separated list, without case. The names' format when a name matches, else 0.
UINT CountFilesWithExtensions(IDataObject* object, const QString& extensions, int* matches, int* total);
// "UniformResourceLocator" when offered; else the file names' format when one ends in ".URL".
UINT GetUrlFromDataObject(IDataObject* object);
// CF_HDROP when offered; else the format of GetOfferedFileNames.
UINT HasFileDrop(IDataObject* object);
bool IsSingleImageFile(IDataObject* object);
bool IsSingleFlashFile(IDataObject* object);
bool IsSingleFlashVideoFile(IDataObject* object);
// The sound converter's mask (0x10000 AIFF, 0x20000 WAVE, 0x40000 WMA) as extensions; MP3 always.
QString BuildSoundExtensionList(DWORD mask);
bool IsSingleSoundFile(IDataObject* object, DWORD mask);
// Whether any of the formats is on the clipboard, tested in order.
bool IsAnyClipboardFormatAvailable(const std::vector<UINT>& formats);

// The paths of CF_HDROP, appended. The object's failure as it is; E_INVALIDARG for a block that
// cannot be locked or whose list does not end with two zeros inside it.
HRESULT GetDroppedFiles(IDataObject* object, std::vector<QString>* paths);
// Writes the virtual files of the descriptor under unique names in the folder (in the temporary
// root when it is empty) and appends each target. A file takes only the sanitised last
// component of its offered name; a name that leaves nothing is skipped. Contents in global
// memory are cut to the descriptor's size. Stops with the failure of the first item whose
// contents cannot be got; E_INVALIDARG when every item was refused for its name.
HRESULT SaveVirtualFiles(const CFolderPath& folder, std::vector<QString>* paths, IDataObject* object);

// The first format, in the source's own order, that can be imported as page objects; 0 for
// none or when the source offers a page.
UINT FindFirstImportableFormat(IDataObject* object);
// The DROPKIND_ codes of exchange/clipboard_formats.h.
int ClassifyPrivateContent(IDataObject* object);
int ClassifyContentByFormats(IDataObject* object, DWORD soundMask);
// ClassifyDataObject: exchange/interfaces/classify_data_object.h.

// Fills the table of exchange/interfaces/data_object_readers.h with the functions above.
void InstallDataObjectReaders();
