// The SVG attributes that every kind shares: reading them, writing them in each write mode, the
// picture form of an object, and the link elements of the HTML export.
//
// Numbers are written and read with "." whatever the locale. In the HTML export the document's
// own scripts are not carried over, except the page-navigation calls the export itself defines.
#include <QRegularExpression>
#include <string>

#include "Source/Main Executable/interfaces/platform_services.h"
#include "annotations/annotation_base.h"
#include "annotations/annotation_utils.h"
#include "annotations/transform_routines.h"
#include "core/files/file_system.h"
#include "core/files/temp_files.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/zd_backing_store.h"
#include "platform/win/numbers.h"

namespace {

constexpr const char* kXLinkNamespace = "http://www.w3.org/1999/xlink";
constexpr const char* kDataPrefix = "data:;base64,";

// The 18 by 18 link pictures of the HTML export: a globe, a paper clip and a page.
constexpr const char* kWebLinkGif =
    "data:;base64,R0lGODlhEgASAPEAAP///zx40hQyeOv1/"
    "yH5BAEAAAAALAAAAAASABIAAAK3BAgQIECAAAECBAgQIESJEiUKBAgQIECJGTculAgQIECICRduzJhQIECAChMu3JgxYUSAEBUmTLgxYcKIAiEmzJh"
    "wY8KFCQVCTJgx4caECxMKhLhx48aNGzduFAhx48aNGzdu3CgQYsKMCTcmXJhQIMSEGRNuTLgwoUCIChMm3JgwYUSBABUmXLgxY8KIAAFCTLhwY8aEA"
    "gECBCgx48aFEgECBAgQokSJEgUCBAgQIECAAAECBAgUADs=";
constexpr const char* kFileLinkGif =
    "data:;base64,R0lGODlhEgASAPEAAP///1paZKqqtP///"
    "yH5BAEAAAAALAAAAAASABIAAAK3BAgQIECAAAECBAgQIECAAAECBAgQIECACRMmjAgQIECAACMCBBgRIECAAAFGBAgwIkCAAAECjAgQYESAAAECBBg"
    "RocCIAAECBAgwIkKBEQECBAgQYESEAiMCBAgQIMCICAVGBAgQIECAEREKjAgQIECAACMiFBgRIECAAAFGRCgwIkCAAAECjAgQIECAAAECBBgRIMCIA"
    "AECBAgQYcKEAgECBAgQIECAAAECBAgQIECAAAECBAgUADs=";
constexpr const char* kPageLinkGif =
    "data:;base64,R0lGODlhEgASAPEAAP///"
    "ygoKHiMyPr6+"
    "iH5BAEAAAAALAAAAAASABIAAAK3BAgQIECAAAECBAgQYcKECRMCBAgQIMKNGzduDAgQIECEGzdu3LgQIECACDdu3LhxY0CAABFu3Lhx48aAAAEinCh"
    "RokSNAQECRLhx48aNGwMCBIhw48aNGzcGBAgQ4USJEiVqDAgQIMKNGzdu3BgQIECEGzdu3LgxIECACCdKlChRY0CAABFu3Lhx48aAAAEi3Lhx48aNA"
    "QECRLhx48aNGwMCBIgwYcKECRMGBAgQIECAAAECBAgUADs=";

struct ScriptAttribute {
  const char* name;
  LONG id;
};
// ReadSvg and WriteCommonSvgAttributes both walk this table, so a script added here is read and
// written alike.
constexpr ScriptAttribute kScripts[] = {
    {"onclick", ANNPROP_ONCLICK},
    {"onmouseup", ANNPROP_ONMOUSEUP},
    {"onmousemove", ANNPROP_ONMOUSEMOVE},
    {"onmousedown", ANNPROP_ONMOUSEDOWN},
};

// The page-navigation calls that may stand as scripts in the HTML export: the page links' own
// forms and the calls the export's link elements make.
bool IsPageNavigationScript(const QString& script) {
  // The anchors make the whole script match, so a call with anything before or after it is
  // refused. The semicolon counts too: "nextPage();" needs it, while "displayPageWithUpdate(evt,
  // '12')" matches only without it.
  static const QRegularExpression kNavigation(
      QStringLiteral("\\A(?:firstPage\\(\\);|lastPage\\(\\);|previousPage\\(\\);|nextPage\\(\\);|onPagePrev\\(evt\\)|"
                     "onPageNext\\(evt\\)|displayPageWithUpdate\\(evt, '\\d+'\\))\\z"));
  return kNavigation.match(script).hasMatch();
}

std::string FileLinkTarget(const QString& link) {
  static const QString kAttachments = QStringLiteral("file://attachments/");
  static const QString kFile = QStringLiteral("file://");
  if (link.startsWith(kAttachments, Qt::CaseInsensitive)) return link.mid(kAttachments.size()).toStdString();
  if (link.startsWith(kFile, Qt::CaseInsensitive)) return link.mid(kFile.size()).toStdString();
  return link.toStdString();
}

// The spelling must stay in step with the pattern in IsPageNavigationScript, which lets the same
// call through as a script.
std::string PageCall(int page) { return platform::CFormat("displayPageWithUpdate(evt, '%d')", page); }

// The target attribute of an export link element, or nothing (an empty name).
struct LinkTarget {
  // A null name makes the whole-object link write no element at all, whereas the icon link still
  // writes its element, without a target.
  const char* name = nullptr;
  std::string value;
};

}  // namespace

// --- Reading --------------------------------------------------------------------------------

HRESULT CAnnotationBase::ReadSvg(const TiXmlElement* element) {
  std::string name;
  // An unreadable element name is the one failure reported. Any attribute below may be missing,
  // and the member it would set then keeps its present value.
  const HRESULT hr = GetXmlElementName(element, name);
  if (FAILED(hr)) return hr;

  QString text;
  std::string narrow;
  if (SUCCEEDED(GetXmlAttributeA(element, "snaptohint", narrow)))
    SetBaseText(ANNPROP_SNAP_HINT, QString::fromStdString(narrow));
  if (SUCCEEDED(GetXmlAttributeW(element, "comment", text))) SetBaseText(ANNPROP_COMMENT, text);
  if (SUCCEEDED(GetXmlAttributeW(element, "metadatatoken", text))) SetBaseText(ANNPROP_METADATA_TOKEN, text);
  if (SUCCEEDED(GetXmlAttributeW(element, "shortcut", text))) SetBaseText(ANNPROP_LINK, text);
  int number = 0;
  if (SUCCEEDED(GetXmlIntAttribute(element, "shortcutArea", number))) {
    // Only the number 1 makes the link cover the whole object; other numbers, and 1 on a Flash
    // video, give 0, the icon form.
    m_linkArea = (number == 1 && GetKind() != ANNKIND_FLASH_VIDEO) ? 1 : 0;
  }
  if (SUCCEEDED(GetXmlAttributeW(element, "BoardmereData", text))) SetBaseText(ANNPROP_BOARDMERE_DATA, text);
  float opacity = 0;
  // "stroke-opacity" is consulted only when "opacity" cannot be read.
  if (SUCCEEDED(GetXmlFloatAttribute(element, "opacity", opacity)) ||
      SUCCEEDED(GetXmlFloatAttribute(element, "stroke-opacity", opacity))) {
    // Clamped so a value outside 0-1 cannot store an opacity the drawing cannot use.
    const float scaled = opacity * 255;
    // The range is tested before the cast, since converting a float that does not fit the integer
    // type is undefined. 0.5 gives 127.5 and is stored as 127, 1.7 gives 255, and -0.2 gives 0, as
    // does a NaN, which fails both comparisons.
    m_opacity = scaled >= 255 ? 255 : scaled > 0 ? static_cast<LONG>(scaled) : 0;
  }
  // A 1 is widened to LOCK_ALL; any other number is taken as the flags themselves, the form in
  // which WriteCommonSvgAttributes writes them.
  if (SUCCEEDED(GetXmlIntAttribute(element, "locked", number))) m_lockFlags = number == 1 ? LOCK_ALL : number;
  if (SUCCEEDED(GetXmlIntAttribute(element, "cloner", number))) m_cloner = number != 0;
  // Text elements are left out because the shared code writes no transform for the text kind
  // either (see TransformAttributeName).
  if (QString::fromStdString(name).compare(QLatin1String("text"), Qt::CaseInsensitive) != 0) {
    float angle = 0;
    bool mirrorX = false, mirrorY = false;
    // A missing or malformed transform leaves the object unturned and unmirrored.
    ParseTransformAttribute(element, "transform", &angle, &mirrorX, &mirrorY);
    m_rotation = angle;
    m_mirrorH = mirrorX;
    m_mirrorV = mirrorY;
  }
  if (SUCCEEDED(GetXmlAttributeW(element, "soundtoken", text))) SetBaseText(ANNPROP_SOUND, text);
  if (SUCCEEDED(GetXmlIntAttribute(element, "soundlaunch", number))) m_soundLaunch = number;
  for (const ScriptAttribute& script : kScripts) {
    if (SUCCEEDED(GetXmlAttributeW(element, script.name, text))) SetScript(script.id, text);
  }
  return S_OK;
}

// --- Writing --------------------------------------------------------------------------------

const char* CAnnotationBase::TransformAttributeName(int mode) {
  // Null means that WriteCommonSvgAttributes writes no transform. Outside the HTML export,
  // metafiles and groups use "vqk_transform", which SVG does not define, so an ordinary viewer
  // does not apply it, and ReadSvg asks only for "transform".
  switch (GetKind()) {
    case ANNKIND_TEXT: return nullptr;
    case ANNKIND_METAFILE: return mode == SVGMODE_HTML ? "transform" : "vqk_transform";
    case ANNKIND_GROUP: return mode == SVGMODE_HTML ? nullptr : "vqk_transform";
    default: return "transform";
  }
}

HRESULT CAnnotationBase::WriteTransformAttribute(const char* name, IKAVRAXMLWriter* writer) {
  // Both the rotation and the mirroring are about the centre of the frame.
  const float cx = m_frame.X + m_frame.Width / 2;
  const float cy = m_frame.Y + m_frame.Height / 2;
  std::string value = platform::CFormat("rotate(%.2f,%.2f,%.2f)", static_cast<double>(m_rotation),
                                        static_cast<double>(cx), static_cast<double>(cy));
  if (m_mirrorH || m_mirrorV) {
    // SVG applies such a list from right to left: translate, scale, then rotate. The scale flips
    // about the origin, and the translation brings the result back to the centre. With cx 100, a
    // point at x 110 moves to -90 and is flipped to 90, its mirror image about 100.
    value += platform::CFormat("scale(%i,%i)translate(%i,%i)", m_mirrorH ? -1 : 1, m_mirrorV ? -1 : 1,
                               m_mirrorH ? -2 * static_cast<int>(cx) : 0, m_mirrorV ? -2 * static_cast<int>(cy) : 0);
  }
  return writer->WriteAttribute(name, value);
}

HRESULT CAnnotationBase::WriteCommonSvgAttributes(int mode, IKAVRAXMLWriter* writer) {
  if (!writer) return E_INVALIDARG;
  const bool legacy = mode == SVGMODE_LEGACY_1 || mode == SVGMODE_LEGACY_2;
  const bool html = mode == SVGMODE_HTML;
  if (!SnapHint().empty()) writer->WriteAttribute("snaptohint", SnapHint());
  if (!Comment().isEmpty()) writer->WriteAttributeW("comment", Comment());
  // Thumbnails do without the metadata token.
  if (mode != SVGMODE_THUMBNAIL && !MetadataToken().isEmpty())
    writer->WriteAttributeW("metadatatoken", MetadataToken());
  // The HTML export expresses links as elements around or after the object, written by
  // WriteHtmlLinkStart and WriteHtmlLinkEnd, so the attributes are left out there.
  if (!html && HasLink()) {
    writer->WriteAttributeW("shortcut", Link());
    writer->WriteIntAttribute("shortcutArea", m_linkArea);
  }
  if (const char* name = TransformAttributeName(mode)) WriteTransformAttribute(name, writer);
  // The factor is 1/255, the reverse of the scaling in ReadSvg: 51 is written as about 0.2. Full
  // opacity is not written, so a reader must start from 255.
  if (m_opacity != 255) writer->WriteFloatAttribute("opacity", static_cast<float>(m_opacity) * 0.003921569f);
  if (m_lockFlags != 0) writer->WriteIntAttribute("locked", m_lockFlags);
  if (m_cloner) writer->WriteAttribute("cloner", "1");
  if (!ForeignData().isEmpty()) writer->WriteAttributeW("BoardmereData", ForeignData());
  // The two legacy modes carry no sound attributes.
  if (!legacy && HasSound()) {
    writer->WriteAttributeW("soundtoken", SoundToken());
    writer->WriteIntAttribute("soundlaunch", m_soundLaunch);
  }
  // The answer reflects the last script written, and is S_OK when there was none.
  HRESULT hr = S_OK;
  for (const ScriptAttribute& script : kScripts) {
    const QString& text = Script(script.id);
    // Every mode but HTML writes each script that is set; HTML keeps only those
    // IsPageNavigationScript accepts.
    if (text.isEmpty() || (html && !IsPageNavigationScript(text))) continue;
    hr = writer->WriteAttributeW(script.name, text);
  }
  return hr;
}

bool CAnnotationBase::MustWriteAsPicture(int mode) {
  // Mirroring alone decides this: in the legacy modes an object that is only turned is still
  // written in its own form.
  return (mode == SVGMODE_LEGACY_1 || mode == SVGMODE_LEGACY_2) && (m_mirrorH || m_mirrorV);
}

HRESULT CAnnotationBase::WriteAsPicture(IKAVRAXMLWriter* writer) {
  if (!writer) return E_INVALIDARG;
  RECT bounds;
  // The bounds place and size the image element below, so they must describe the same area as the
  // rendered picture.
  GetBounds(&bounds, false, 1.0f);
  std::unique_ptr<ZDBackingStore> store = RenderAnnotationToStore(this, 0, 0, false);
  if (!store || !store->GetContext()) return E_FAIL;

  // The picture passes through a temporary file because the store is saved to a path and the
  // base64 text is read from one.
  const CFilePath png = MakeUniqueTempPath(QStringLiteral(".png"));
  store->SaveToFile(png.ToString(), QStringLiteral("image/png"));
  store.reset();
  std::string href;
  // The size test also catches a save that produced no file or an empty one, as the result of
  // SaveToFile is not looked at.
  const HRESULT read = png.GetSize() > 0 ? ReadFileAsBase64(png, href, kDataPrefix) : E_FAIL;
  // Deleting before the error check removes the temporary file whether or not it could be read.
  DeleteFileForced(png);
  // Without the picture's bytes the element could not show anything: write none.
  if (FAILED(read)) return E_FAIL;

  // Nothing reaches the writer before this point, so every failure above leaves the document
  // unchanged.
  writer->StartElement("image");
  // The prefix is declared on the element itself, so its "xlink:href" does not depend on an
  // ancestor declaring it.
  writer->WriteAttribute("xmlns:xlink", kXLinkNamespace);
  writer->WriteFloatAttribute("x", static_cast<float>(bounds.left));
  writer->WriteFloatAttribute("y", static_cast<float>(bounds.top));
  writer->WriteFloatAttribute("width", static_cast<float>(bounds.right - bounds.left));
  writer->WriteFloatAttribute("height", static_cast<float>(bounds.bottom - bounds.top));
  writer->WriteAttribute("xlink:href", href);
  return writer->EndElement("image");
}

namespace {

// The target of the export's link element for a link that covers the whole object; for page
// links the platform services name the page, and without a page there is no element.
LinkTarget WholeObjectLinkTarget(const QString& link, BYTE kind, int page) {
  LinkTarget target;
  switch (kind) {
    case LINKKIND_WEB: target = {"xlink:href", link.toStdString()}; break;
    case LINKKIND_FILE: target = {"xlink:href", FileLinkTarget(link)}; break;
    // Previous and next are relative calls resolved when the reader clicks, so they need neither
    // the platform services nor a page number.
    case LINKKIND_PREVIOUS_PAGE: target = {"onclick", "onPagePrev(evt)"}; break;
    case LINKKIND_NEXT_PAGE: target = {"onclick", "onPageNext(evt)"}; break;
    default: {
      IPlatformServices* services = shell::GetPlatformServices();
      int number = 0;
      // When the services are absent or find no page, the name stays null, and both
      // WriteHtmlLinkStart and WriteHtmlLinkEnd then write nothing.
      if (services && SUCCEEDED(services->GetLinkTargetPage(link, page, &number)))
        target = {"onclick", PageCall(number)};
      break;
    }
  }
  return target;
}

// The target of the link element that follows an object whose link shows as an icon: every page
// link names its page (1 when the services find none), and without services it has no target.
LinkTarget IconLinkTarget(const QString& link, BYTE kind, int page) {
  // Unlike the whole-object form, previous and next links are turned into a fixed page number
  // here, at export time.
  if (kind == LINKKIND_WEB) return {"xlink:href", link.toStdString()};
  if (kind == LINKKIND_FILE) return {"xlink:href", FileLinkTarget(link)};
  IPlatformServices* services = shell::GetPlatformServices();
  if (!services) return {};
  int number = 1;
  // The number is set again because a failed call may have changed it.
  if (FAILED(services->GetLinkTargetPage(link, page, &number))) number = 1;
  return {"onclick", PageCall(number)};
}

}  // namespace

HRESULT CAnnotationBase::WriteHtmlLinkStart(int mode, IKAVRAXMLWriter* writer, int page) {
  // Opens an element only for a link over the whole object, so this must be called before the
  // object is written. An icon link is written entirely by WriteHtmlLinkEnd.
  if (mode != SVGMODE_HTML || !writer || !HasLink() || m_linkArea != 1) return S_OK;
  const LinkTarget target = WholeObjectLinkTarget(Link(), m_linkKind, page);
  if (!target.name) return S_OK;
  writer->StartElement("a");
  return writer->WriteAttribute(target.name, target.value);
}

HRESULT CAnnotationBase::WriteHtmlLinkEnd(int mode, IKAVRAXMLWriter* writer, int page) {
  if (mode != SVGMODE_HTML || !writer || !HasLink()) return S_OK;
  if (m_linkArea == 1) {
    // The target is worked out again to learn whether WriteHtmlLinkStart opened an element. Both
    // calls therefore need the same mode, page and link, or the start and end tags would not
    // balance.
    if (!WholeObjectLinkTarget(Link(), m_linkKind, page).name) return S_OK;
    return writer->EndElement("a");
  }
  // The icon form stands on its own after the object: the link element is opened and closed here,
  // with the picture inside it.
  const LinkTarget target = IconLinkTarget(Link(), m_linkKind, page);
  writer->StartElement("a");
  if (target.name) writer->WriteAttribute(target.name, target.value);
  // A copy is widened by the stroke, so the object's own frame stays as it is.
  Gdiplus::RectF frame = m_frame;
  InflateByStroke(&frame, 1.0f);
  // Any kind other than web or file counts as a page link and gets the page picture.
  const char* picture = m_linkKind == LINKKIND_WEB    ? kWebLinkGif
                        : m_linkKind == LINKKIND_FILE ? kFileLinkGif
                                                      : kPageLinkGif;
  writer->StartElement("image");
  writer->WriteFloatAttribute("x", frame.X);
  // The icon sits in the lower left corner of the widened frame. With Y 100 and height 50 it
  // starts at 135 and, being 14.5 high, ends at 149.5, just inside the bottom edge at 150.
  writer->WriteFloatAttribute("y", frame.Y + frame.Height - 15);
  writer->WriteFloatAttribute("width", 14.5f);
  writer->WriteFloatAttribute("height", 14.5f);
  writer->WriteAttribute("xlink:href", picture);
  writer->EndElement("image");
  return writer->EndElement("a");
}
