// The legacy gallery items, templates and collections as legacy XML documents; see
// legacy_gallery.h.
#include "Source/Components/PGRFileConverter/legacy_gallery.h"

#include <tinyxml.h>

#include <memory>

#include "Source/Components/PGRFileConverter/vqk_package_converter.h"
#include "Source/Components/PGRFileConverter/work_folder.h"
#include "annotations/annotation.h"
#include "annotations/annotation_factory.h"
#include "core/files/file_system.h"
#include "core/files/flash_probes.h"
#include "core/files/temp_files.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"

namespace {

constexpr int kTemplateWidth = 800;
constexpr int kTemplateHeight = 600;

// The number itself is not wanted: a missing attribute and a text such as "auto" both give false.
bool HasIntAttribute(const TiXmlElement* element, const char* name) {
  int value = 0;
  return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS;
}

bool HasIntegerSize(const TiXmlElement* page) {
  return HasIntAttribute(page, "width") && HasIntAttribute(page, "height");
}

bool IsNamed(const TiXmlElement* element, const char* name) { return element && element->ValueStr() == name; }

// Copies the attribute's text when the element has it.
void CopyAttribute(const TiXmlElement* from, TiXmlElement* to, const char* name) {
  if (const char* value = from->Attribute(name)) to->SetAttribute(name, value);
}

void CopySize(const TiXmlElement* from, TiXmlElement* to) {
  CopyAttribute(from, to, "width");
  CopyAttribute(from, to, "height");
}

std::string ElementText(const TiXmlElement* element) {
  std::string text;
  XmlElementToString(element, text);
  return text;
}

// An attribute text as it may stand between double quotes.
std::string QuotedAttributeText(const char* value) {
  // A null value gives an empty pair of quotes. Special characters become entities, so a quote
  // inside the value cannot end the attribute early.
  std::string escaped;
  if (value) TiXmlBase::EncodeString(value, &escaped);
  return "\"" + escaped + "\"";
}

// The page (the root's `svg` child) of a legacy gallery file, loaded into the document.
TiXmlElement* LoadPage(TiXmlDocument& document, const CFilePath& source, bool orWhiteboard) {
  // The returned page lives inside the document, so the caller must keep the document for as long
  // as it uses the page.
  if (FAILED(LoadXmlFile(document, source)) || !document.RootElement()) return nullptr;
  TiXmlElement* root = document.RootElement();
  if (TiXmlElement* page = root->FirstChildElement("svg")) return page;
  if (!orWhiteboard) return nullptr;
  TiXmlElement* whiteboard = root->FirstChildElement("Whiteboard");
  return whiteboard ? whiteboard->FirstChildElement("svg") : nullptr;
}

// A video item takes the size of its movie: the movie is written to a scratch file only to be
// measured.
bool SizeVideoItem(TiXmlElement* page, TiXmlElement* video) {
  // The path is searched below the page. With no movie, or more than one, there is no single size
  // to take.
  std::vector<TiXmlElement*> movies;
  SelectXmlElements(page, movies, "/video/vqf/defs/swf");
  if (movies.size() != 1) return false;
  std::string data;
  // The block reader of Flash objects names the movie's type in the prefix; either form is taken.
  if (FAILED(GetXmlBase64Attribute(movies[0], "xlink:href", data)) &&
      FAILED(GetXmlFlashDataAttribute(movies[0], "xlink:href", data)))
    return false;
  const CFilePath scratch = MakeUniqueTempPath(QStringLiteral(".flv"), QStringLiteral("myVideo"));
  const bool written = SUCCEEDED(Base64DecodeToFile(scratch, data, kSyncScratchFiles));
  const SIZE size = written ? GetFlvVideoSize(scratch) : SIZE{};
  // Deleted before the result is tested, so that a partly written scratch file goes too.
  DeleteFileForced(scratch);
  if (!written) return false;
  for (TiXmlElement* element : {page, video}) {
    element->SetAttribute("width", int(size.cx));
    element->SetAttribute("height", int(size.cy));
  }
  return true;
}

// Any other object is measured as the object it becomes, and moved to the origin.
bool SizeByObject(TiXmlElement* page, TiXmlElement* element) {
  // A bare group element names no kind; one whose class names a kind of its own keeps it.
  LONG kind = 0;
  if (IsNamed(element, "g") && FAILED(GetAnnotationKindOfElement(element, &kind)))
    element->SetAttribute("class", "group");
  CComPtr<IAnnotation4Base> object;
  if (FAILED(CreateAnnotationFromSvgElement(element, nullptr, &object)) || !object) return false;
  float left = 0, top = 0, right = 0, bottom = 0;
  if (FAILED(object->GetRect(&left, &top, &right, &bottom))) return false;
  // The page gets whole numbers with the fraction cut off: left 10.5 and right 110.9 make a width
  // of 100. The object itself keeps its exact size when it moves to the origin.
  page->SetAttribute("width", int(right - left));
  page->SetAttribute("height", int(bottom - top));
  object->SetRect(0, 0, right - left, bottom - top);
  return ReplaceWithObjectSvg(page, element, object);
}

// The Flash objects whose blocks go into `defs`: those of the page's group (or of the page), else
// its videos.
std::vector<TiXmlElement*> FlashObjects(TiXmlElement* page) {
  // Only the first group and its direct children are looked at; objects nested deeper stay where
  // they are.
  TiXmlElement* parent = page->FirstChildElement("g");
  if (!parent) parent = page;
  std::vector<TiXmlElement*> objects;
  for (const char* name : {"flash", "video"}) {
    for (TiXmlElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) objects.push_back(e);
    if (!objects.empty()) break;
  }
  return objects;
}

// Serialises and removes the page's child of that name, when it has one.
void TakeChild(TiXmlElement* page, const char* name, std::string& text) {
  if (TiXmlElement* child = page->FirstChildElement(name)) {
    // The text is taken before RemoveChild, which deletes the child. Its removal is what keeps
    // BuildTemplatePage from writing it a second time in its loop.
    text += ElementText(child);
    page->RemoveChild(child);
  }
}

// The three lists grow together, so entries added by one call describe the same document. The
// package path is only a name here; nothing is written to it.
void AppendDocument(const CFolderPath& folder, const QString& name, const std::string& page, const std::string& defs,
                    int kind, std::vector<CFilePath>& documents, std::vector<CFilePath>& items,
                    std::vector<int>& kinds) {
  const CFilePath document = folder.Combine(name + QStringLiteral(".vqk"));
  WriteVqkSkeleton(document, page, defs);
  documents.push_back(document);
  items.push_back(folder.Combine(name + QStringLiteral(".galleryitem")));
  kinds.push_back(kind);
}

// The collection's title as it may stand in file names of the work folder.
QString CollectionTitle(const CFilePath& source) {
  const QString title = ConfinedFileName(source.GetTitle());
  return title.isEmpty() ? QStringLiteral("collection") : title;
}

}  // namespace

void WriteVqkSkeleton(const CFilePath& document, const std::string& page, const std::string& defs) {
  // Page and defs go in unescaped, so both must already be serialised XML.
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><vqk><FileSource/>";
  text += defs.empty() ? std::string("<defs></defs>") : defs;
  text += "<Whiteboard>" + page + "</Whiteboard><files/></vqk>";
  WriteBufferToFile(document, text.data(), DWORD(text.size()), kSyncScratchFiles);
}

void CopySoundAttributes(const TiXmlElement* from, TiXmlElement* to) {
  int launch = 0;
  // soundlaunch is copied only when it reads as an integer, while mp3bytes goes over as plain
  // text.
  if (from->QueryIntAttribute("soundlaunch", &launch) == TIXML_SUCCESS) to->SetAttribute("soundlaunch", launch);
  CopyAttribute(from, to, "mp3bytes");
}

bool ReplaceWithObjectSvg(TiXmlElement* page, TiXmlElement* element, IAnnotation4Base* object) {
  std::string text;
  TiXmlDocument parsed;
  if (FAILED(WriteAnnotationToSvgString(object, &text, 0)) || FAILED(ParseXmlString(parsed, text)) ||
      !parsed.RootElement())
    return false;
  // The parsed document owns its root and frees it on return, so a clone goes into the page. The
  // unique_ptr holds it until LinkEndChild takes ownership.
  auto replacement = std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(parsed.RootElement()->Clone()));
  // Must run before RemoveChild, which deletes the element the sound is read from. The caller's
  // pointer to that element is dead afterwards.
  CopySoundAttributes(element, replacement.get());
  page->RemoveChild(element);
  page->LinkEndChild(replacement.release());
  return true;
}

bool SizeItemPage(TiXmlElement* page) {
  // A page that already has a size is left alone; its object is then neither measured nor moved to
  // the origin.
  if (HasIntegerSize(page)) return true;
  TiXmlElement* object = page->FirstChildElement();
  if (!object) return false;
  const std::string& name = object->ValueStr();
  // An image at 40, 25 with a size of 320 x 240 moves to 0, 0 and the page becomes 320 x 240.
  if (name == "image") {
    object->SetAttribute("x", 0);
    object->SetAttribute("y", 0);
    CopySize(object, page);
    return true;
  }
  // These carry their size as attributes. A text with editwidth does not stop here and is measured
  // by SizeByObject.
  if (name == "flash" || name == "sound" || (name == "text" && !object->Attribute("editwidth"))) {
    CopySize(object, page);
    return true;
  }
  if (name == "video") return SizeVideoItem(page, object);
  return SizeByObject(page, object);
}

void EnsureTemplatePageSize(TiXmlElement* page) {
  if (HasIntegerSize(page)) return;
  const TiXmlElement* only = page->FirstChildElement();
  // Every child element counts, a title too, so a picture with a title beside it gets 800 x 600
  // and stays where it is.
  if (!only || only->NextSiblingElement()) {
    page->SetAttribute("width", kTemplateWidth);
    page->SetAttribute("height", kTemplateHeight);
    return;
  }
  if (IsNamed(only, "image")) {
    TiXmlElement* image = page->FirstChildElement();
    image->SetAttribute("x", 0);
    image->SetAttribute("y", 0);
  }
  CopySize(only, page);
  // Each side falls back alone: on a page with neither, an only child with width 300 and no height
  // gives 300 x 600.
  if (!page->Attribute("width")) page->SetAttribute("width", kTemplateWidth);
  if (!page->Attribute("height")) page->SetAttribute("height", kTemplateHeight);
}

void MoveFlashBlocksToDefs(TiXmlElement* page, std::string& defs) {
  defs.clear();
  const std::vector<TiXmlElement*> objects = FlashObjects(page);
  if (objects.empty()) return;
  TiXmlElement moved("defs");
  for (TiXmlElement* object : objects) {
    TiXmlElement* block = object->FirstChildElement("vqf");
    if (!block) continue;
    // The reference is copied up to the object before the block leaves, so it is not lost to the
    // object with the move.
    if (const TiXmlElement* flash = block->FirstChildElement("flash"))
      if (const char* reference = flash->Attribute("xlink:href")) object->SetAttribute("xlink:href", reference);
    // InsertEndChild adds a copy, so the original still has to be removed for the block to stand
    // in one place only.
    moved.InsertEndChild(*block);
    object->RemoveChild(block);
  }
  defs = ElementText(&moved);
}

void BuildTemplatePage(TiXmlElement* page, std::string& text) {
  // Both pointers lead into the page's own attributes, so the page's size must not be changed
  // before their last use below.
  const char* width = page->Attribute("width");
  const char* height = page->Attribute("height");
  text = "<svg width=" + QuotedAttributeText(width) + " height=" + QuotedAttributeText(height) + ">";
  TakeChild(page, "title", text);
  TakeChild(page, "snapto", text);
  for (TiXmlElement* child = page->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* type = child->Attribute("class");
    if (IsNamed(child, "g") && type && std::string(type) == "background") {
      // Changed before the child is serialised, so the copy inside the pattern is a plain group
      // and only the new outer one is protected.
      child->SetAttribute("class", "group");
      text += BuildProtectedPatternGroup(ElementText(child), width ? width : "", height ? height : "");
    } else {
      text += ElementText(child);
    }
  }
  text += "</svg>";
}

std::string BuildProtectedPatternGroup(const std::string& content, const std::string& width,
                                       const std::string& height) {
  // Pattern and rectangle get the same size. At 800 x 600 one tile covers the rectangle exactly,
  // so the content is drawn once and not repeated.
  const std::string size =
      " width=" + QuotedAttributeText(width.c_str()) + " height=" + QuotedAttributeText(height.c_str());
  return "<g class=\"protected\"><defs><pattern id=\"TopLeftPattern\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\"" +
         size + ">" + content + "</pattern></defs><rect fill=\"url(#TopLeftPattern)\" stroke=\"none\" x=\"0\" y=\"0\"" +
         size + " /></g>";
}

bool ConvertLegacyItem(const CFilePath& source, const CFilePath& document) {
  TiXmlDocument file;
  TiXmlElement* page = LoadPage(file, source, false);
  // Sizing has to come first: a video is measured from the movie in its vqf block, and the next
  // step moves that block away.
  if (!page || !SizeItemPage(page)) return false;
  std::string defs;
  MoveFlashBlocksToDefs(page, defs);
  WriteVqkSkeleton(document, ElementText(page), defs);
  return true;
}

bool ConvertLegacyTemplate(const CFilePath& source, const CFilePath& document) {
  TiXmlDocument file;
  TiXmlElement* page = LoadPage(file, source, true);
  if (!page) return false;
  std::string defs;
  // Neither a page size nor protected backgrounds are added here, unlike for the template pages of
  // a collection.
  MoveFlashBlocksToDefs(page, defs);
  WriteVqkSkeleton(document, ElementText(page), defs);
  return true;
}

CFolderPath LegacyCollectionFolder(const CFilePath& source) {
  // Below a folder of its own: a collection titled like the package working folder keeps its
  // documents while each item is built there.
  CFolderPath folder = GetTempRootFolder();
  folder.Append(QStringLiteral("VQKcollection"));
  folder.Append(CollectionTitle(source));
  return folder;
}

bool SplitLegacyCollection(const CFilePath& source, std::vector<CFilePath>& documents, std::vector<CFilePath>& items,
                           std::vector<int>& kinds) {
  TiXmlDocument file;
  if (FAILED(LoadXmlFile(file, source)) || !file.RootElement()) return false;
  const CFolderPath folder = LegacyCollectionFolder(source);
  // Emptied first so that documents of an earlier split do not stay among the new ones.
  DeleteFolderTree(folder);
  CreateFolderTree(folder);
  TiXmlElement* annotations = file.RootElement()->FirstChildElement("annotations");
  TiXmlElement* templates = file.RootElement()->FirstChildElement("templates");
  if (!annotations) return false;
  const QString title = CollectionTitle(source);
  int index = 0;
  for (const TiXmlElement* object = annotations->FirstChildElement(); object;
       object = object->NextSiblingElement(), ++index) {
    // The object is copied into a page of its own, so sizing it and moving its blocks leave the
    // collection's tree alone.
    TiXmlElement page("svg");
    page.InsertEndChild(*object);
    // One object that cannot be sized ends the whole split. The lists may already hold earlier
    // documents, so the caller must go by the result and not by their content.
    if (!SizeItemPage(&page)) return false;
    std::string defs;
    MoveFlashBlocksToDefs(&page, defs);
    // A title of Shapes gives Shapes_annotation_galleryitem_0, then 1 and so on. Templates count
    // from 0 again under their own word, so the names do not clash.
    AppendDocument(folder, title + QStringLiteral("_annotation_galleryitem_%1").arg(index), ElementText(&page), defs,
                   kGalleryItem, documents, items, kinds);
  }
  if (!templates) return false;
  std::vector<TiXmlElement*> pages;
  SelectXmlElements(templates, pages, "/Whiteboard/svg");
  for (size_t i = 0; i < pages.size(); ++i) {
    // The order matters: BuildTemplatePage reads the size set here and serialises the page, so the
    // Flash blocks must be out of it by then.
    EnsureTemplatePageSize(pages[i]);
    std::string defs, text;
    MoveFlashBlocksToDefs(pages[i], defs);
    BuildTemplatePage(pages[i], text);
    AppendDocument(folder, title + QStringLiteral("_template_galleryitem_%1").arg(i), text, defs, kTemplatePackage,
                   documents, items, kinds);
  }
  return true;
}
