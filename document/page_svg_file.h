// The page file: one page of a document as SVG ("page%i.svg" in the package) and the record that
// is read from it and written to it (CPageSvgContent). The same writer gives the page text for the
// legacy variants (modes 1 and 2), the HTML export (mode 4) and gallery items (mode 5).
//
// Rules: the bytes are a stored format that other programs and older versions read, so element
// and attribute names, their order and the number forms stay exactly as written here; numbers
// never depend on the locale. Reading is lenient: single unreadable objects and unknown pattern
// ids are skipped, sizes are clamped. A compressed page is expanded within the core library's
// limit before it is parsed. The record owns one reference on each object and background.
// UI thread only; the pattern canvas is a plain program-wide value that only mode 4 uses.
#pragma once

#include <QString>
#include <string>

#include "annotations/annotation_props.h"
#include "core/files/path.h"
#include "document/snap.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class TiXmlElement;
struct IAnnotation4Base;
struct IAnnotation4List;
struct IKAVRAXMLWriter;
struct ITempFileManager;

inline constexpr int kPageFileWidth = 800;
inline constexpr int kPageFileDefaultHeight = 600;

class CPageSvgContent {
 public:
  explicit CPageSvgContent(ITempFileManager* files);
  ~CPageSvgContent();
  CPageSvgContent(const CPageSvgContent&) = delete;
  CPageSvgContent& operator=(const CPageSvgContent&) = delete;

  // Reads the file (expanded first when it is one zlib stream) and then its root.
  HRESULT ReadFile(const CFilePath& path);
  HRESULT ReadRoot(const TiXmlElement* root);
  // Joins the backgrounds (the repeating one copied down the page) and the page objects marked as
  // background items into one group that replaces the non-repeating background. Always S_OK.
  HRESULT ComposeBackground();
  // The page text in the mode; the XML writer's failures are not reported (S_OK).
  HRESULT Write(IKAVRAXMLWriter* writer, int mode, int pageIndex);
  // The page as a template gallery item (gallery_item.cpp).
  HRESULT ExportAsGalleryItem(const CFilePath& package);

  // Drops the objects and both backgrounds (releasing them).
  void ReleaseObjects();
  void ReleaseBackgrounds();
  // Takes over the caller's reference.
  void SetNonRepeatingBackground(IAnnotation4Base* background);
  void SetRepeatingBackground(IAnnotation4Base* background);

  ITempFileManager* files = nullptr;  // not owned
  bool backgroundPage = false;        // set by the importer of page-background gallery items
  LONG shadeLeft = 0, shadeTop = 0, shadeRight = 0, shadeBottom = 0;
  LONG shadeType = 0;        // 0: no screen shade
  CAnnotationArray objects;  // one reference each, first drawn first
  LONG height = kPageFileDefaultHeight;
  QString pageName;  // set by the page model; never read or written here
  QString title;
  LONG backgroundColor = 0xFFFFFF;
  CSnapGuideList snapGuides;
  IAnnotation4Base* nonRepeatingBackground = nullptr;  // owned reference, may be null
  IAnnotation4Base* repeatingBackground = nullptr;     // owned reference, may be null
};

// A rectangle of the protected group; -1 in width or height stands for "100%".
struct CBackgroundRect {
  std::string fill;
  int x = 0, y = 0, width = 0, height = 0;
};

void SetPatternCanvasSize(int width, int height);
void GetPatternCanvasSize(int* width, int* height);

// The steps of reading and writing, open for the legacy writer and the importers.
HRESULT ReadPageGroups(ITempFileManager* files, const TiXmlElement* root, CAnnotationArray& objects,
                       IAnnotation4Base** nonRepeating, IAnnotation4Base** repeating);
HRESULT ReadAnnotationGroup(ITempFileManager* files, const TiXmlElement* parent, CAnnotationArray& objects);
HRESULT ReadPageElement(ITempFileManager* files, const TiXmlElement* element, CAnnotationArray& objects);
HRESULT ReadBackgroundPatterns(ITempFileManager* files, const TiXmlElement* defs, IAnnotation4Base** nonRepeating,
                               IAnnotation4Base** repeating);
// A group's members one by one, any other object as one member.
HRESULT AddPatternObjects(IAnnotation4Base* object, IAnnotation4List* group);
HRESULT WriteBackgroundGroup(IKAVRAXMLWriter* writer, CPageSvgContent& record, int mode);
HRESULT WritePatternElement(IKAVRAXMLWriter* writer, const char* id, int y, int width, int height,
                            IAnnotation4Base* object, int mode);
HRESULT WriteAnnotationList(IKAVRAXMLWriter* writer, int mode, const CAnnotationArray& objects, int pageIndex);
