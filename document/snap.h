// Snap guides: invisible points and horizontal or vertical segments that catch objects moved near
// them, and the list of guides a page carries.
//
// Rules: an object takes part only through its snap hint; a guide catches it only when the hint is
// one of the guide's names (exact compare). A point is caught when its squared distance is strictly
// below the square of the catch distance. Guides are shared between lists by a plain reference
// count (page copies for undo and saving hold the same guides); a list releases its guides when
// cleared or destroyed. Numbers in the page file are written and read independent of the locale.
#pragma once

#include <string>
#include <vector>

#include "core/zd/zd_types.h"

class TiXmlElement;
class ZDGraphicsContext;
struct IKAVRAXMLWriter;

class CSnap {
 public:
  CSnap(const std::string& names, float catchDistance);
  virtual bool Hit(float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const = 0;
  virtual ~CSnap() = default;
  virtual void WriteSvg(IKAVRAXMLWriter* writer) const = 0;
  virtual void Draw(ZDGraphicsContext* context) const = 0;

  // Hit, for a guide that carries the name; a guide without names catches nothing.
  bool HitNamed(const std::string& name, float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const;

  const std::vector<std::string>& Names() const { return m_names; }
  float CatchDistance() const { return m_distance; }

  void AddRef() { ++m_refs; }
  // Deletes the guide when the last list lets it go.
  void Release();

 protected:
  // True with the squared distance when it lies below the catch distance squared.
  bool Catches(float squaredDistance) const { return squaredDistance < m_distance * m_distance; }
  void WriteCommonAttributes(IKAVRAXMLWriter* writer) const;
  void DrawLabel(ZDGraphicsContext* context, float x, float y) const;

 private:
  std::vector<std::string> m_names;
  float m_distance;
  int m_refs = 0;
};

class CPointSnap final : public CSnap {
 public:
  CPointSnap(const std::string& names, float x, float y, float catchDistance);
  bool Hit(float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const override;
  void WriteSvg(IKAVRAXMLWriter* writer) const override;
  void Draw(ZDGraphicsContext* context) const override;

 private:
  float m_x, m_y;
};

class CHLineSnap final : public CSnap {
 public:
  CHLineSnap(const std::string& names, float x1, float x2, float y, float catchDistance);
  bool Hit(float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const override;
  void WriteSvg(IKAVRAXMLWriter* writer) const override;
  void Draw(ZDGraphicsContext* context) const override;

 private:
  float m_x1, m_x2, m_y;
};

class CVLineSnap final : public CSnap {
 public:
  CVLineSnap(const std::string& names, float x, float y1, float y2, float catchDistance);
  bool Hit(float x, float y, float* squaredDistance, Gdiplus::PointF* caught) const override;
  void WriteSvg(IKAVRAXMLWriter* writer) const override;
  void Draw(ZDGraphicsContext* context) const override;

 private:
  float m_x, m_y1, m_y2;
};

// The names of a guide: the text split at every comma, each piece trimmed; an empty text gives none.
std::vector<std::string> SplitSnapNames(const std::string& text);

// A guide read from a child element of "snapto"; null for any other element.
CSnap* ReadSnapElement(const TiXmlElement* element);

class CSnapGuideList {
 public:
  CSnapGuideList() = default;
  CSnapGuideList(const CSnapGuideList& other) { CopyFrom(other); }
  CSnapGuideList& operator=(const CSnapGuideList& other);
  ~CSnapGuideList() { Clear(); }

  // Holds a reference on the guide.
  void Add(CSnap* guide);
  void Clear();
  // Shares the other list's guides in place of this list's.
  void CopyFrom(const CSnapGuideList& other);
  // The nearest guide named so that catches the point; ties keep the earlier guide. The point is
  // set only when something caught it.
  bool FindNearest(float x, float y, const std::string& name, Gdiplus::PointF* caught) const;
  void DrawAll(ZDGraphicsContext* context) const;
  // Nothing for an empty list; else "snapto" with one child per guide.
  void WriteSvg(IKAVRAXMLWriter* writer) const;
  void ReadSvg(const std::vector<const TiXmlElement*>& children);

  size_t GetCount() const { return m_guides.size(); }
  const CSnap* GetAt(size_t index) const { return m_guides[index]; }

 private:
  std::vector<CSnap*> m_guides;
};
