// A minimal annotation kind for testing the base: any kind code (0, "no properties of its own",
// unless told otherwise), written as a "rect" element with its frame, read back from one, and
// drawn as its filled frame.
#pragma once

#include <memory>

#include "annotations/annotation_base.h"
#include "annotations/annotation_factory.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_graphics.h"
#include "core/zd/zd_pen.h"

class CTestAnnotation final : public CAnnotationBase {
 public:
  explicit CTestAnnotation(ITempFileManager* files = nullptr, LONG kind = 0) : CAnnotationBase(files), m_kind(kind) {}

  HRESULT ReadSvg(const TiXmlElement* element) override {
    float x = 0, y = 0, width = 0, height = 0;
    GetXmlFloatAttribute(element, "x", x);
    GetXmlFloatAttribute(element, "y", y);
    GetXmlFloatAttribute(element, "width", width);
    GetXmlFloatAttribute(element, "height", height);
    SetRect(x, y, x + width, y + height);
    return CAnnotationBase::ReadSvg(element);
  }

  HRESULT WriteSvg(int mode, IKAVRAXMLWriter* writer, int page) override {
    if (MustWriteAsPicture(mode)) return WriteAsPicture(writer);
    WriteHtmlLinkStart(mode, writer, page);
    writer->StartElement("rect");
    writer->WriteFloatAttribute("x", Frame().X);
    writer->WriteFloatAttribute("y", Frame().Y);
    writer->WriteFloatAttribute("width", Frame().Width);
    writer->WriteFloatAttribute("height", Frame().Height);
    WriteCommonSvgAttributes(mode, writer);
    writer->EndElement("rect");
    return WriteHtmlLinkEnd(mode, writer, page);
  }

  HRESULT Draw(ZDGraphicsContext* context, float x, float y, float width, float height, bool drawAlways,
               float) override {
    ++m_draws;
    m_lastDrawAlways = drawAlways;
    if (IsOutsideClip(drawAlways, x, y, width, height)) return S_OK;
    Gdiplus::RectF clip(x, y, width, height);
    CSaveTransform keep(context);
    PrepareDrawTransform(context, &clip);
    ZDSolidBrush brush(Gdiplus::MakeARGB(static_cast<BYTE>(Opacity()), 255, 0, 0));
    return context->FillRectangleRect(&brush, Frame());
  }

  LONG GetKind() override { return m_kind; }

  // With a half body, only the left half of the frame is the object's body, so that mirroring
  // shows in hit tests.
  void SetHalfBody(bool half) { m_halfBody = half; }
  LONG HitTestBody(float x, float y, float zoom, DWORD flags) override {
    if (m_halfBody && x >= Frame().X + Frame().Width / 2) return HIT_NONE;
    return CAnnotationBase::HitTestBody(x, y, zoom, flags);
  }

  int Draws() const { return m_draws; }
  bool LastDrawAlways() const { return m_lastDrawAlways; }

  using CAnnotationBase::SetFixedRatio;
  using CAnnotationBase::SetMirrored;
  using CAnnotationBase::SetScript;
  using CAnnotationBase::SetStrokeMargin;

 private:
  LONG m_kind;
  bool m_halfBody = false;
  int m_draws = 0;
  bool m_lastDrawAlways = false;
};

// Owning pointers that release their object.
struct AnnotationReleaser {
  void operator()(IAnnotation4Base* object) const { object->Release(); }
};
using TestObject = std::unique_ptr<CTestAnnotation, AnnotationReleaser>;
using AnyAnnotation = std::unique_ptr<IAnnotation4Base, AnnotationReleaser>;

// Makes test objects for one kind code through the factory while it lives.
class CTestKindRegistration {
 public:
  explicit CTestKindRegistration(LONG kind) : m_kind(kind), m_previous(RegisterAnnotationKind(kind, Maker(kind))) {}
  ~CTestKindRegistration() { RegisterAnnotationKind(m_kind, m_previous); }
  CTestKindRegistration(const CTestKindRegistration&) = delete;
  CTestKindRegistration& operator=(const CTestKindRegistration&) = delete;

 private:
  template <LONG Kind>
  static IAnnotation4Base* Make(ITempFileManager* files) {
    return new CTestAnnotation(files, Kind);
  }
  static AnnotationMaker Maker(LONG kind) {
    static constexpr AnnotationMaker kMakers[] = {&Make<0>, &Make<1>, &Make<2>, &Make<3>, &Make<4>,  &Make<5>,
                                                  &Make<6>, &Make<7>, &Make<8>, &Make<9>, &Make<10>, &Make<11>};
    return (kind >= 0 && kind < 12) ? kMakers[kind] : nullptr;
  }

  LONG m_kind;
  AnnotationMaker m_previous;
};
