// CPPTExporter: a document exported as a presentation by driving the presentation program
// through its automation wrappers (ppt_wrappers.h): one slide per page in page order, the page
// background as the slide's, every page object as native shapes (ppt_shape_writers.cpp), and the
// document's attachments copied into a folder beside the exported file.
//
// Rules: one exporter serves one export (construct, Export once, destroy); the destructor closes
// the presentation and quits the program only when nothing else is open in it, so a program the
// user runs keeps its own presentations. Positions and sizes go in points (pixels times
// GetPointsPerPixel), colours as 0x00BBGGRR. A failed save shows its warning and answers
// kPptExportSaveFailed, for which callers show no second message (NeedsExportFailureMessage).
// Automation errors that no writer catches leave Export as exceptions (COleException); the
// destructor still closes and releases. UI thread only.
#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "exchange/ppt_automation.h"
#include "exchange/ppt_export_info.h"

struct IPagoraDocument;
struct INotePageModel;
struct IAttachmentsModel;
struct IAnnotation4Base;

// The save failed after its warning was shown.
inline constexpr HRESULT kPptExportSaveFailed = MakeHResult(0x80040A01);
// Whether the caller of an export still has to tell the user of its failure.
inline bool NeedsExportFailureMessage(HRESULT hr) { return FAILED(hr) && hr != kPptExportSaveFailed; }

class CPPTExporter {
 public:
  CPPTExporter();
  virtual ~CPPTExporter();
  CPPTExporter(const CPPTExporter&) = delete;
  CPPTExporter& operator=(const CPPTExporter&) = delete;

  HRESULT Export(IPagoraDocument* document, const QString& path);

  // One page object onto the slide of that identifier; the name of the shape made is appended
  // to names when one was made.
  void ExportAnnotation(IAnnotation4Base* annotation, LONG slideId, std::vector<QString>* names = nullptr);

  // The side of the link pictures and sound objects, in points.
  static float DecorationSize();

  // Copies the attachments held in the document (links are left) into the folder beside the
  // export file, each under the last component of its name; nothing without an export path.
  HRESULT ExportAttachments(IAttachmentsModel* attachments);

 private:
  HRESULT StartPowerPoint();
  HRESULT CreatePresentation();
  HRESULT SetSlideSize();
  HRESULT ExportPages(IPagoraDocument* document);
  HRESULT ExportPage(INotePageModel* page, LONG* slideId);
  void SetSlideBackground(PptSlide& slide, INotePageModel* page);
  QString GetAttachmentFolder();
  HRESULT SaveAs(const QString& path);
  HRESULT ClosePresentation();

  // The shape writers (ppt_shape_writers.cpp): each answers the name of the shape it made.
  QString ExportLineAnnotation(IAnnotation4Base* annotation, LONG slideId);
  QString ExportInkAnnotation(IAnnotation4Base* annotation, LONG slideId, bool highlighter);
  QString ExportShapeAnnotation(IAnnotation4Base* annotation, LONG slideId);
  QString ExportImageAnnotation(IAnnotation4Base* annotation, LONG slideId);
  QString ExportTextAnnotation(IAnnotation4Base* annotation, LONG slideId);
  QString ExportFlashAnnotation(IAnnotation4Base* annotation, LONG slideId);
  QString ExportFancyPenAnnotation(IAnnotation4Base* annotation, LONG slideId);
  QString ExportGroupAnnotation(IAnnotation4Base* annotation, LONG slideId);
  QString ExportLinkIcon(LONG slideId, const ShapeExportInfo& info, float left, float top, float width, float height);
  QString ExportSound(LONG slideId, const ShapeExportInfo& info, float left, float top, float width, float height);

  // The shape list of the slide, fetched again for every object.
  PptShapeList ShapesOf(LONG slideId);
  // The filled shape (oval or closed polyline) with its fill and outline.
  PptShape AddFilledShape(PptShapeList& shapes, const FilledExportInfo& info);
  // Link picture and sound at the decoration place, grouped with the shape; then the rotation
  // (unless Flash's), and the name of what stands for the object now.
  QString FinishShape(LONG slideId, PptShape shape, const ShapeExportInfo& info, float decorationLeft,
                      float decorationTop, bool rotate, bool guardRotation);

  IPagoraDocument* m_document = nullptr;
  std::unique_ptr<PptApp> m_app;
  std::unique_ptr<PptPresentation> m_presentation;
  LONG m_slideWidth = 800;
  LONG m_slideHeight = 0;
  QString m_exportPath;
  QString m_attachmentFolder;
};
