// Reading and writing the page file; see page_svg_file.h for the rules.
#include "document/page_svg_file.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "annotations/annotation.h"
#include "annotations/annotation_collection.h"
#include "annotations/annotation_factory.h"
#include "annotations/annotation_utils.h"
#include "core/files/compressed_files.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

// These two values are shared by the whole program: WriteRoot sets them in mode 4, and
// WriteRepeatingGrid reads them later in the same Write call to learn how far the copies must
// reach. Until something sets them they describe an 800 by 600 page, and afterwards they keep the
// size of the last page set.
int g_canvasWidth = 800;
int g_canvasHeight = 600;

const char kSvgNamespace[] = "http://www.w3.org/2000/svg";
const char kXlinkNamespace[] = "http://www.w3.org/1999/xlink";

// The pointer comes in by reference so that the owning field itself becomes null. A second call on
// the same field then does nothing, which lets the destructor run after an explicit
// ReleaseBackgrounds.
void ReleaseAndClear(IAnnotation4Base*& object) {
  if (object) object->Release();
  object = nullptr;
}

// std::clamp needs all three arguments in one type; the LONG parameters let callers mix LONG
// fields with int constants such as kPageFileWidth.
LONG Clamp(LONG value, LONG low, LONG high) { return std::clamp(value, low, high); }

std::string IntText(long value) { return std::to_string(value); }

struct CFloatRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

CFloatRect RectOf(IAnnotation4Base* object) {
  CFloatRect r;
  object->GetRect(&r.left, &r.top, &r.right, &r.bottom);
  return r;
}

// Callers that need a default assign it again when this returns false, so they do not depend on
// what a failed read leaves in value.
bool ReadInt(const TiXmlElement* element, const char* name, int& value) {
  return SUCCEEDED(GetXmlIntAttribute(element, name, value));
}

// The pointers belong to the parsed document and are valid only as long as it lives.
std::vector<const TiXmlElement*> ChildElements(const TiXmlElement* parent) {
  std::vector<const TiXmlElement*> children;
  for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
    children.push_back(child);
  return children;
}

bool NameIs(const std::string& id, const char* name) {
  return QString::fromStdString(id).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Position and size are both scaled from the page's origin, so the distances between objects
// shrink with them: with factor 0.5 the rectangle (100, 40)-(300, 80) becomes (50, 20)-(150, 40).
void ScaleObjects(CAnnotationArray& objects, float factor) {
  for (IAnnotation4Base* object : objects) {
    CFloatRect r = RectOf(object);
    object->SetRect(r.left * factor, r.top * factor, r.right * factor, r.bottom * factor);
  }
}

void WriteRect(IKAVRAXMLWriter* writer, const CBackgroundRect& rect) {
  writer->StartElement("rect");
  writer->WriteAttribute("fill", rect.fill);
  writer->WriteAttribute("stroke", "none");
  writer->WriteIntAttribute("x", rect.x);
  writer->WriteIntAttribute("y", rect.y);
  // A negative size is the mark for "100%"; zero is written as the number 0.
  if (rect.width < 0)
    writer->WriteAttribute("width", "100%");
  else
    writer->WriteIntAttribute("width", rect.width);
  if (rect.height < 0)
    writer->WriteAttribute("height", "100%");
  else
    writer->WriteIntAttribute("height", rect.height);
  writer->EndElement("rect");
}

// The repeating background's cell: its size rounded to the nearest integer.
void PatternCell(IAnnotation4Base* repeating, int* width, int* height) {
  // Adding 0.5 and cutting off the fraction does the rounding: 24.4 gives 24 and 24.5 gives 25. A
  // side below half a unit becomes 0, which GridCount and WriteRepeatingGrid have to allow for.
  CFloatRect r = RectOf(repeating);
  *width = static_cast<int>(r.right - r.left + 0.5f);
  *height = static_cast<int>(r.bottom - r.top + 0.5f);
}

int GridCount(int canvas, int cell) {
  // A cell without extent in this direction is placed once, which also avoids dividing by zero.
  if (cell == 0) return 1;
  // The count is rounded, not rounded up: 600 over 250 is 2.4 and gives 2, while 600 over 240 is
  // 2.5 and gives 3. A cell much larger than the canvas would round to 0, so the lower bound keeps
  // one copy.
  return std::max(1, static_cast<int>(static_cast<double>(canvas) / cell + 0.5));
}

// Copies of a repeating background written or composed for one page at most. The patterns that
// pages use (lines, squares, pictures) need a few thousand copies at the most; a tiny cell would
// need one per pixel.
constexpr long long kMaxPatternCopies = 16384;
// Copies composed into the background group at most: each one added recomputes the group's frame
// over all before it. A lined page of the greatest height needs a hundred.
constexpr long long kMaxComposedCopies = 1024;

// The repeating background made `factor` cells large in the directions it is repeated in, as a
// copy of its own: a cell too small to be repeated one by one is repeated in steps of several
// cells, each copy stretched over them, so the area keeps its look without a copy per pixel.
CComPtr<IAnnotation4Base> CoarseCell(IAnnotation4Base* repeating, ITempFileManager* files, float factorX,
                                     float factorY) {
  CComPtr<IAnnotation4Base> cell;
  // Attach takes over the reference that comes with the clone without adding another. If there is
  // no clone the result is empty, and both callers then go on with the original object.
  cell.Attach(CloneAnnotation(repeating, files));
  if (!cell) return cell;
  const CFloatRect r = RectOf(cell);
  // The top left corner stays where it is and the cell grows to the right and downwards, so the
  // first stretched copy begins where the first plain one would.
  cell->SetRect(r.left, r.top, r.left + (r.right - r.left) * factorX, r.top + (r.bottom - r.top) * factorY);
  return cell;
}

// The HTML export has no patterns: the repeating background is written as a grid of copies over
// the pattern canvas, and put back afterwards. A grid of more than kMaxPatternCopies copies is
// written in steps of several cells.
void WriteRepeatingGrid(IKAVRAXMLWriter* writer, IAnnotation4Base* repeating, ITempFileManager* files, int mode) {
  int width = 0, height = 0;
  PatternCell(repeating, &width, &height);
  // With both sides rounded to 0 there is no step to repeat by, so the object is written once
  // where it stands. If just one side is 0, the grid below has a single column or row.
  if (width == 0 && height == 0) {
    repeating->WriteSvg(mode, writer, 0);
    return;
  }
  int canvasWidth = 0, canvasHeight = 0;
  GetPatternCanvasSize(&canvasWidth, &canvasHeight);
  int factor = 1;
  // The factor grows until the grid fits the limit. For a 2 by 2 cell on an 800 by 600 canvas,
  // factor 1 needs 400 * 300 = 120000 copies, factor 2 needs 200 * 150 = 30000, and factor 3 needs
  // 133 * 100 = 13300, which is below 16384. Multiplying as long long keeps the product from
  // overflowing an int.
  while (static_cast<long long>(GridCount(canvasWidth, width * factor)) * GridCount(canvasHeight, height * factor) >
         kMaxPatternCopies)
    ++factor;
  CComPtr<IAnnotation4Base> coarse;
  if (factor > 1) coarse = CoarseCell(repeating, files, static_cast<float>(factor), static_cast<float>(factor));
  // From here on one object is moved about and written again and again: the stretched copy if
  // there is one, otherwise the page's own background.
  IAnnotation4Base* cell = coarse ? coarse.Get() : repeating;
  width *= factor;
  height *= factor;
  const int columns = GridCount(canvasWidth, width);
  const int rows = GridCount(canvasHeight, height);
  // The starting place is kept because each copy is placed from it and not from the copy before,
  // so rounding errors do not add up across the grid.
  const CFloatRect home = RectOf(cell);
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      const float dx = static_cast<float>(c * width), dy = static_cast<float>(r * height);
      cell->SetRect(home.left + dx, home.top + dy, home.right + dx, home.bottom + dy);
      cell->WriteSvg(mode, writer, 0);
    }
  }
  // The cell may be the record's own background object; without this step it would stay at the
  // last grid position and the next write would start from there.
  cell->SetRect(home.left, home.top, home.right, home.bottom);
}

void WriteRoot(IKAVRAXMLWriter* writer, const CPageSvgContent& record, int mode, int pageIndex) {
  // A height of 0 or less is replaced in the text only; the record keeps its own value.
  const int height = record.height > 0 ? record.height : kPageFileDefaultHeight;
  writer->StartElement("svg");
  writer->WriteIntAttribute("width", kPageFileWidth);
  writer->WriteIntAttribute("height", height);
  // Standard viewers need the namespaces; the legacy variants keep their old bytes.
  if (mode != 1 && mode != 2) {
    writer->WriteAttribute("xmlns", kSvgNamespace);
    writer->WriteAttribute("xmlns:xlink", kXlinkNamespace);
  }
  if (mode == 4) {
    writer->WriteAttribute("id", "page" + IntText(pageIndex));
    writer->WriteAttribute("x", "130");
    writer->WriteAttribute("y", "90");
  }
  // No shade attributes at all stands for no shade, and ReadRoot takes a missing "shadetype" the
  // same way.
  if (record.shadeType != 0) {
    writer->WriteIntAttribute("shadetype", record.shadeType);
    writer->WriteIntAttribute("shadeleft", record.shadeLeft);
    writer->WriteIntAttribute("shadetop", record.shadeTop);
    writer->WriteIntAttribute("shaderight", record.shadeRight);
    writer->WriteIntAttribute("shadebottom", record.shadeBottom);
  }
  if (mode == 4) {
    writer->WriteAttribute("preserveAspectRatio", "xMinYMin meet");
    writer->WriteAttribute("viewBox", "0 0 " + IntText(kPageFileWidth) + " " + IntText(height));
    // This has to happen before Write reaches WriteBackgroundGroup, since WriteRepeatingGrid takes
    // its columns and rows from this size. It uses the corrected height, the same one that goes
    // into the viewBox.
    SetPatternCanvasSize(kPageFileWidth, height);
  }
}

}  // namespace

void SetPatternCanvasSize(int width, int height) {
  g_canvasWidth = width;
  g_canvasHeight = height;
}

void GetPatternCanvasSize(int* width, int* height) {
  *width = g_canvasWidth;
  *height = g_canvasHeight;
}

CPageSvgContent::CPageSvgContent(ITempFileManager* manager) : files(manager) {}

CPageSvgContent::~CPageSvgContent() {
  ReleaseObjects();
  ReleaseBackgrounds();
}

void CPageSvgContent::ReleaseObjects() {
  for (IAnnotation4Base* object : objects) object->Release();
  objects.clear();
}

void CPageSvgContent::ReleaseBackgrounds() {
  ReleaseAndClear(nonRepeatingBackground);
  ReleaseAndClear(repeatingBackground);
}

// The old background is released before the new one is stored. If the object passed is the one
// already held, the reference the caller hands over is what keeps it alive in between.
void CPageSvgContent::SetNonRepeatingBackground(IAnnotation4Base* background) {
  ReleaseAndClear(nonRepeatingBackground);
  nonRepeatingBackground = background;
}

void CPageSvgContent::SetRepeatingBackground(IAnnotation4Base* background) {
  ReleaseAndClear(repeatingBackground);
  repeatingBackground = background;
}

HRESULT CPageSvgContent::ReadFile(const CFilePath& path) {
  // The expansion is bounded by the core library's limit; a page beyond it does not expand and is
  // then read as it stands (and fails to parse).
  CExpandedFile readable(path);
  TiXmlDocument document;
  HRESULT hr = LoadXmlFile(document, readable.GetPath());
  // Up to this point nothing in the record has changed, so a file that cannot be loaded leaves the
  // earlier content as it was.
  if (FAILED(hr)) return hr;
  const TiXmlElement* root = GetXmlRootElement(&document);
  if (!root) return E_FAIL;
  return ReadRoot(root);
}

// Fills the record from the svg element. The backgrounds are replaced, but page objects are added
// to the list, so a caller that reuses a record empties it with ReleaseObjects first.
HRESULT CPageSvgContent::ReadRoot(const TiXmlElement* root) {
  int width = kPageFileWidth;
  if (!ReadInt(root, "width", width)) width = kPageFileWidth;
  int pageHeight = kPageFileDefaultHeight;
  if (!ReadInt(root, "height", pageHeight)) pageHeight = kPageFileDefaultHeight;
  height = pageHeight;

  shadeLeft = shadeTop = shadeRight = shadeBottom = shadeType = 0;
  int type = 0;
  // Without "shadetype" the other shade attributes are not looked at and the shade stays all zero.
  if (ReadInt(root, "shadetype", type)) {
    shadeType = type;
    int value = 0;
    if (ReadInt(root, "shadeleft", value)) shadeLeft = value;
    // Clamping keeps the shade inside the page: a stored right edge of 950 becomes 800.
    shadeLeft = Clamp(shadeLeft, 0, kPageFileWidth);
    if (ReadInt(root, "shaderight", value)) shadeRight = value;
    shadeRight = Clamp(shadeRight, 0, kPageFileWidth);
    if (ReadInt(root, "shadetop", value)) shadeTop = value;
    shadeTop = Clamp(shadeTop, 0, height);
    if (ReadInt(root, "shadebottom", value)) shadeBottom = value;
    shadeBottom = Clamp(shadeBottom, 0, height);
  }
  // Very low pages get the default height: 150 becomes 600, while 200 is kept.
  if (height < 200) height = kPageFileDefaultHeight;
  if (width < 0) width = kPageFileWidth;

  // The backgrounds must be gone before the groups are read: ReadPageGroups skips the patterns
  // once either pointer is set, and ReadBackgroundPatterns overwrites the pointers without
  // releasing them.
  ReleaseBackgrounds();
  ReadPageGroups(files, root, objects, &nonRepeatingBackground, &repeatingBackground);

  // White is the colour of a page without a filled rect, which is why Write leaves the rect out
  // for white.
  backgroundColor = 0xFFFFFF;
  if (const TiXmlElement* rect = GetXmlChildElement(root, "rect")) {
    std::string fill;
    if (SUCCEEDED(GetXmlAttributeA(rect, "fill", fill)) && !fill.empty()) {
      LONG colour = 0xFFFFFF;
      if (SUCCEEDED(GetXmlColorAttribute(rect, "fill", colour))) backgroundColor = colour;
    }
  }
  if (const TiXmlElement* titleElement = GetXmlChildElement(root, "title")) {
    QString text;
    GetXmlElementTextW(titleElement, text);
    title = text;
  }
  if (const TiXmlElement* snapto = GetXmlChildElement(root, "snapto")) snapGuides.ReadSvg(ChildElements(snapto));

  // Only wider pages are adapted: a width of 1600 gives the factor 0.5, and narrower pages are not
  // enlarged. The file's width is not kept in the record, so this is its only use.
  if (width > kPageFileWidth) ScaleObjects(objects, static_cast<float>(kPageFileWidth) / static_cast<float>(width));
  return S_OK;
}

HRESULT CPageSvgContent::ComposeBackground() {
  IAnnotation4List* group = CreateEmptyGroup(files);
  // Without a group there is nothing to collect into, and the page stays as it is.
  if (!group) return S_OK;
  CComQIPtr<IAnnotation4Base> groupObject(group);
  if (nonRepeatingBackground) group->InsertAt(nonRepeatingBackground, -1);
  if (repeatingBackground) {
    float y = 0;
    if (nonRepeatingBackground) {
      CFloatRect top = RectOf(nonRepeatingBackground);
      // The copies start below the non-repeating background, at a distance equal to its height.
      y = top.bottom - top.top;
    }
    CFloatRect cell = RectOf(repeatingBackground);
    float step = cell.bottom - cell.top;
    // The loop below moves on by step, so a cell lower than one unit is not composed at all and
    // the repeating background stays in place.
    if (step >= 1) {
      // At most kMaxComposedCopies copies down the page: a cell too low for that is repeated in
      // steps of several cells.
      CComPtr<IAnnotation4Base> coarse;
      // For a height of 5000, y at 0 and a step of 2, rows is 2500, the factor is ceil(2500 /
      // 1024) = 3 and the step becomes 6, which leaves 834 copies.
      const double rows = std::ceil((static_cast<double>(height) - y) / step);
      if (rows > kMaxComposedCopies) {
        const float factor = static_cast<float>(std::ceil(rows / kMaxComposedCopies));
        coarse = CoarseCell(repeatingBackground, files, 1.0f, factor);
        step *= factor;
      }
      IAnnotation4Base* original = coarse ? coarse.Get() : repeatingBackground;
      // With a page height of 600, y at 100 and a step of 200, copies land at 100, 300 and 500,
      // and y ends at 700. A failed clone leaves its place empty, but y still moves on, so the
      // loop ends.
      while (y < static_cast<float>(height)) {
        if (IAnnotation4Base* copy = CloneAnnotation(original, files)) {
          copy->Offset(0, y);
          group->InsertAt(copy, -1);
          // The copy arrives with a reference of its own; this code counts on the group holding
          // another one after the insertion.
          copy->Release();
        }
        y += step;
      }
      // The pattern itself stays in the record and is moved down by the distance the copies have
      // covered, so that it carries on where they stop.
      repeatingBackground->Offset(0, y);
    }
  }
  for (auto it = objects.begin(); it != objects.end();) {
    IAnnotation4Base* object = *it;
    CLongProp lock(ANNPROP_LOCK_FLAGS);
    CBoolProp background(ANNPROP_FLAG_22);
    const bool locked = SUCCEEDED(object->GetProperty(lock)) && lock.Value() == LOCK_ALL;
    // Both marks are needed: an object that is only locked, or only flagged, remains a page
    // object.
    if (locked && SUCCEEDED(object->GetProperty(background)) && background.Value()) {
      object->SetProperty(CLongProp(ANNPROP_LOCK_FLAGS, 0));
      group->InsertAt(object, -1);
      // This gives up the reference the list owned. It comes after the insertion so that the
      // object is not destroyed on the way, and erase supplies the iterator to the next object.
      object->Release();
      it = objects.erase(it);
    } else {
      ++it;
    }
  }
  // An empty group is dropped, so a page without any background items keeps a null background.
  if (group->GetCount() > 0 && groupObject) {
    // SetNonRepeatingBackground takes over a reference, while groupObject releases its own at the
    // end of the function, so one more is needed. The old background is released there but lives
    // on as a member of the group.
    groupObject->AddRef();
    SetNonRepeatingBackground(groupObject);
  }
  group->Release();
  return S_OK;
}

// The order of the parts is also the drawing order, because SVG paints later elements over earlier
// ones: page colour first, then the protected backgrounds, then the foreground objects. WriteRoot
// opens the svg element that is closed at the end.
HRESULT CPageSvgContent::Write(IKAVRAXMLWriter* writer, int mode, int pageIndex) {
  if (mode != 1 && mode != 2 && mode != 4) writer->WriteDeclaration();
  WriteRoot(writer, *this, mode, pageIndex);
  if (!title.isEmpty()) writer->WriteElementText("title", title.toStdString());
  if (backgroundColor != 0xFFFFFF) {
    writer->StartElement("rect");
    writer->WriteAttribute("x", "0");
    writer->WriteAttribute("y", "0");
    writer->WriteAttribute("width", "100%");
    writer->WriteAttribute("height", "100%");
    writer->WriteColorAttribute("fill", backgroundColor);
    writer->EndElement("rect");
  }
  snapGuides.WriteSvg(writer);
  if (nonRepeatingBackground || repeatingBackground) WriteBackgroundGroup(writer, *this, mode);
  if (!objects.empty()) {
    writer->StartElement("g");
    writer->WriteAttribute("class", "foreground");
    WriteAnnotationList(writer, mode, objects, pageIndex);
    writer->EndElement("g");
  }
  writer->EndElement("svg");
  return S_OK;
}

// Both output pointers must be null or hold a background on entry, because they are tested before
// they are written. If a protected group yields no background, the next one is still tried; a
// protected group without defs, like the one mode 4 writes, adds nothing.
HRESULT ReadPageGroups(ITempFileManager* files, const TiXmlElement* root, CAnnotationArray& objects,
                       IAnnotation4Base** nonRepeating, IAnnotation4Base** repeating) {
  HRESULT result = S_OK;
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    std::string cls;
    // A missing class leaves cls empty, so the element is read as an ordinary group.
    GetXmlAttributeA(child, "class", cls);
    if (cls != "protected") {
      ReadAnnotationGroup(files, child, objects);
    } else if (const TiXmlElement* defs = GetXmlChildElement(child, "defs")) {
      if (*nonRepeating || *repeating) continue;  // the first protected group holds the backgrounds
      result = ReadBackgroundPatterns(files, defs, nonRepeating, repeating);
    }
  }
  return result;
}

HRESULT ReadAnnotationGroup(ITempFileManager* files, const TiXmlElement* parent, CAnnotationArray& objects) {
  // The result of each element is dropped on purpose of leniency: one that cannot be read costs
  // only itself.
  for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
    ReadPageElement(files, child, objects);
  return S_OK;
}

HRESULT ReadPageElement(ITempFileManager* files, const TiXmlElement* element, CAnnotationArray& objects) {
  // A link is stored as an "a" element after the object it belongs to, so it is set on the object
  // read last. Without an earlier object the link is ignored.
  if (element->ValueStr() == "a") {
    QString link;
    HRESULT hr = GetXmlAttributeW(element, "xlink:href", link);
    if (FAILED(hr)) return hr;
    if (!link.isEmpty() && !objects.empty()) objects.back()->SetProperty(CStringProp(ANNPROP_LINK, link));
    return S_OK;
  }
  IAnnotation4Base* object = nullptr;
  HRESULT hr = CreateAnnotationFromSvgElement(element, files, &object);
  if (FAILED(hr)) return hr;
  if (!object) return E_FAIL;
  // The reference received from the factory passes to the list, so there is no AddRef or Release
  // here.
  objects.push_back(object);
  return S_OK;
}

// Collects the patterns into two groups, one per kind, so several patterns of the same kind end up
// together in one background.
HRESULT ReadBackgroundPatterns(ITempFileManager* files, const TiXmlElement* defs, IAnnotation4Base** nonRepeating,
                               IAnnotation4Base** repeating) {
  *nonRepeating = nullptr;
  *repeating = nullptr;
  IAnnotation4List* top = CreateEmptyGroup(files);
  IAnnotation4List* main = CreateEmptyGroup(files);
  if (!top || !main) {
    if (top) top->Release();
    if (main) main->Release();
    return E_OUTOFMEMORY;
  }
  HRESULT result = S_OK;
  for (const TiXmlElement* pattern = defs->FirstChildElement(); pattern; pattern = pattern->NextSiblingElement()) {
    std::string id;
    // A pattern without a readable id ends the loop and its error is returned, but the backgrounds
    // collected up to then are still handed out below.
    result = GetXmlAttributeA(pattern, "id", id);
    if (FAILED(result)) break;
    result = S_OK;
    // Only the first child element of a pattern is read as its content.
    const TiXmlElement* content = pattern->FirstChildElement();
    if (!content) continue;
    IAnnotation4List* target = nullptr;
    if (NameIs(id, "TopLeftPattern") || NameIs(id, "NonRepeatingPattern"))
      target = top;
    else if (NameIs(id, "LeftPattern") || NameIs(id, "MainPattern") || NameIs(id, "RepeatingPattern"))
      target = main;
    // Any other id ("TopPattern" among them) is skipped: one unknown pattern must not cost the
    // page its other backgrounds, which a save would then lose for good.
    if (!target) continue;
    IAnnotation4Base* object = nullptr;
    if (FAILED(CreateAnnotationFromSvgElement(content, files, &object)) || !object) continue;
    AddPatternObjects(object, target);
    object->Release();
  }
  auto takeGroup = [](IAnnotation4List* group) -> IAnnotation4Base* {
    IAnnotation4Base* object = nullptr;
    // QueryInterface adds the reference that the caller receives before the creation reference is
    // released. An empty group therefore goes away here, and the caller gets null.
    if (group->GetCount() > 0) group->QueryInterface(IAnnotation4Base::kIID, reinterpret_cast<void**>(&object));
    group->Release();
    return object;
  };
  *nonRepeating = takeGroup(top);
  *repeating = takeGroup(main);
  return result;
}

HRESULT AddPatternObjects(IAnnotation4Base* object, IAnnotation4List* group) {
  CComQIPtr<IAnnotation4List> members(object);
  if (!members) return group->InsertAt(object, -1);
  // Unpacking goes one level deep: a group of three objects adds three members, and a group among
  // those members is added as it is.
  for (LONG i = 0; i < members->GetCount(); ++i) {
    IAnnotation4Base* member = nullptr;
    if (SUCCEEDED(members->GetAt(i, &member)) && member) {
      group->InsertAt(member, -1);
      member->Release();
    }
  }
  return S_OK;
}

// The "userSpaceOnUse" units mean that y, width and height are page units and not fractions of the
// filled shape.
HRESULT WritePatternElement(IKAVRAXMLWriter* writer, const char* id, int y, int width, int height,
                            IAnnotation4Base* object, int mode) {
  writer->StartElement("pattern");
  writer->WriteAttribute("id", id);
  writer->WriteAttribute("patternUnits", "userSpaceOnUse");
  writer->WriteIntAttribute("x", 0);
  writer->WriteIntAttribute("y", y);
  writer->WriteIntAttribute("width", width);
  writer->WriteIntAttribute("height", height);
  object->WriteSvg(mode, writer, 0);
  writer->EndElement("pattern");
  return S_OK;
}

HRESULT WriteBackgroundGroup(IKAVRAXMLWriter* writer, CPageSvgContent& record, int mode) {
  IAnnotation4Base* top = record.nonRepeatingBackground;
  IAnnotation4Base* main = record.repeatingBackground;
  const bool html = mode == 4;
  // The same name goes into the pattern's id and into the url of the rect that is filled with it,
  // so the two must stay equal.
  const char* mainId = mode == 2 ? "MainPattern" : "RepeatingPattern";
  int topBottom = 0, cellWidth = 0, cellHeight = 0;
  CFloatRect topRect;
  if (top) {
    topRect = RectOf(top);
    topBottom = static_cast<int>(topRect.bottom);
  }
  if (main) PatternCell(main, &cellWidth, &cellHeight);

  writer->StartElement("g");
  writer->WriteAttribute("class", "protected");
  if (html) {
    // The HTML form draws the backgrounds directly as elements, without a defs section.
    if (top) top->WriteSvg(mode, writer, 0);
    if (main) WriteRepeatingGrid(writer, main, record.files, mode);
  } else {
    writer->StartElement("defs");
    if (top) WritePatternElement(writer, "TopLeftPattern", 0, 0, 0, top, mode);
    if (main) WritePatternElement(writer, mainId, topBottom, cellWidth, cellHeight, main, mode);
    writer->EndElement("defs");
  }
  if (top) {
    WriteRect(writer, {"url(#TopLeftPattern)", 0, 0, static_cast<int>(topRect.right - topRect.left),
                       static_cast<int>(topRect.bottom - topRect.top)});
  }
  // The repeating area begins where the non-repeating background ends and takes "100%" as its
  // height: a top that ends at 120 and a cell 800 wide give y 120 and width 800.
  if (main) WriteRect(writer, {std::string("url(#") + mainId + ")", 0, topBottom, cellWidth, -1});
  writer->EndElement("g");
  return S_OK;
}

HRESULT WriteAnnotationList(IKAVRAXMLWriter* writer, int mode, const CAnnotationArray& objects, int pageIndex) {
  for (IAnnotation4Base* object : objects)
    if (object) object->WriteSvg(mode, writer, pageIndex);
  return S_OK;
}
