// Imported content packaged as gallery items: each annotation, page and file of an import
// becomes one ".galleryitem" package with its page, preview, manifest and metadata.
#include <QImage>

#include "annotations/annotation.h"
#include "annotations/annotation_props.h"
#include "annotations/font_info.h"
#include "annotations/media/inserted_files.h"
#include "annotations/preview_image.h"
#include "annotations/text/text_annotation.h"
#include "annotations/wmf/wmf_svg.h"
#include "core/files/file_system.h"
#include "core/files/flash_probes.h"
#include "core/files/links.h"
#include "core/files/zip_package.h"
#include "core/xml/xml_writer.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_image.h"
#include "document/gallery_item.h"
#include "document/manifest.h"
#include "document/page_svg_file.h"
#include "exchange/drop_content_importer.h"
#include "platform/com/com_ptr.h"

namespace {

constexpr const char* kItemType = "application/x-kavratech-galleryitem;x-original-type=";

// The package kinds of ClassifyFileForPackage, by extension.
struct CPackageKind {
  // Written in lower case with its dot, because the file's extension is lowered before the
  // comparison.
  const char* extension;
  int kind;
  const char* originalType;
};
// The kind selects the branch in PackageFile: 0 keeps the picture file as it is, 1 converts it to
// PNG, 2 is drawn as an object, 3 is a sound, 4 a video, 5 a Flash movie and 6 a web link. An
// extension not listed gives 7, an attachment. Kinds 1 and 2 name PNG as their type, whatever the
// source was.
constexpr CPackageKind kPackageKinds[] = {
    {".jpg", 0, "image/jpeg"},
    {".jpeg", 0, "image/jpeg"},
    {".png", 0, "image/png"},
    {".gif", 0, "image/gif"},
    {".wmf", 2, "image/png"},
    {".emf", 2, "image/png"},
    {".tiff", 1, "image/png"},
    {".tif", 1, "image/png"},
    {".bmp", 1, "image/png"},
    {".dib", 1, "image/png"},
    {".swf", 5, "application/x-shockwave-flash"},
    {".flv", 4, "flv-application/octet-stream"},
    {".mp3", 3, "audio/mp3;x-kavratech-pagora-sound=yes"},
    {".url", 6, "image/xml+svg;x-kavratech-pagora-link=web"},
};
constexpr const char* kAttachedFileType = "image/xml+svg;x-kavratech-pagora-link=shortcut";

// Returns a reference the caller must own, or null when the writer could not be made. The callers
// take it with Attach, which adds no second reference.
IKAVRAXMLWriter* PageWriter(const CFolderPath& folder) {
  IKAVRAXMLWriter* writer = nullptr;
  CreateXmlFileWriter(folder.Combine(QStringLiteral("page0.svg")), &writer);
  if (writer) writer->WriteDeclaration();
  return writer;
}

void WriteSize(IKAVRAXMLWriter* writer, int width, int height) {
  writer->WriteAttribute("width", std::to_string(width));
  writer->WriteAttribute("height", std::to_string(height));
}

// The page of one picture: a 128-pixel preview and an "image" element of the picture's size.
void WritePicturePage(const CFolderPath& folder, ZDImage* picture, const QString& reference,
                      const QString& soundToken) {
  // The preview is saved before the writer is asked for, so it does not depend on the page being
  // writable.
  SaveScaledImageFile(picture, folder.Combine(QStringLiteral("preview.png")), 128, 128);
  CComPtr<IKAVRAXMLWriter> writer;
  writer.Attach(PageWriter(folder));
  if (!writer) return;
  const int width = static_cast<int>(picture->GetWidth()), height = static_cast<int>(picture->GetHeight());
  writer->StartElement("svg");
  WriteSize(writer, width, height);
  writer->StartElement("image");
  // Only a picture that stands for a sound gets these attributes; a plain picture passes an empty
  // token.
  if (!soundToken.isEmpty()) {
    writer->WriteAttributeW("soundtoken", soundToken);
    writer->WriteAttribute("soundlaunch", "1");
  }
  writer->WriteAttribute("x", "0");
  writer->WriteAttribute("y", "0");
  WriteSize(writer, width, height);
  // The reference is relative to the package folder, as the page lies at its root.
  writer->WriteAttributeW("xlink:href", reference);
  writer->EndElement("image");
  writer->EndElement("svg");
}

// The page of one object, with its thumbnail as the preview.
void WriteObjectPage(const CFolderPath& folder, IAnnotation4Base* annotation) {
  RenderAnnotationPreview(annotation, folder.Combine(QStringLiteral("preview.png")), 128, 128);
  CComPtr<IKAVRAXMLWriter> writer;
  writer.Attach(PageWriter(folder));
  if (!writer) return;
  float left = 0, top = 0, right = 0, bottom = 0;
  // The page takes the size of the object's rectangle, with fractions cut off: a width of 120.8 is
  // written as 120.
  annotation->GetRect(&left, &top, &right, &bottom);
  writer->StartElement("svg");
  WriteSize(writer, static_cast<int>(right - left), static_cast<int>(bottom - top));
  annotation->WriteSvg(SVGMODE_DOCUMENT, writer, 0);
  writer->EndElement("svg");
}

// The page of one movie or video: an element of the movie's size; no preview.
void WriteMoviePage(const CFolderPath& folder, const char* element, const CFilePath& movie, const QString& reference,
                    bool video) {
  SIZE size = GetSwfFrameSize(movie);
  if (video) {
    // Width and height are raised separately, so a video whose size is read as 0 by 0 gets 100 by
    // 75, and one of 320 by 60 gets 320 by 75. Flash movies keep the size that was read.
    size.cx = std::max<LONG>(size.cx, 100);
    size.cy = std::max<LONG>(size.cy, 75);
  }
  CComPtr<IKAVRAXMLWriter> writer;
  writer.Attach(PageWriter(folder));
  if (!writer) return;
  writer->StartElement("svg");
  WriteSize(writer, size.cx, size.cy);
  writer->StartElement(element);
  writer->WriteAttribute("x", "0");
  writer->WriteAttribute("y", "0");
  WriteSize(writer, size.cx, size.cy);
  if (video) writer->WriteAttribute("type", "video/x-flv");
  writer->WriteAttributeW("xlink:href", reference);
  writer->EndElement(element);
  writer->EndElement("svg");
}

// The source moved or copied to the destination.
bool Place(const CFilePath& source, const CFilePath& destination, bool copy) {
  return copy ? CopyFilePath(source, destination, true) : MoveFilePath(source, destination);
}

}  // namespace

// The type is optional; the kind comes from the extension alone. For "a.BMP" the answer is 1 with
// "application/x-kavratech-galleryitem;x-original-type=image/png".
int ClassifyFileForPackage(const CFilePath& path, QString* mimeType) {
  const QString extension = path.GetExtension().toLower();
  for (const CPackageKind& entry : kPackageKinds) {
    if (extension != QLatin1String(entry.extension)) continue;
    if (mimeType) {
      *mimeType = QLatin1String(kItemType) + QLatin1String(entry.originalType);
      // The extension cannot tell a moving GIF from a still one, so the file is opened here, and
      // only when the caller wants the type.
      if (extension == u".gif") {
        ZDImage picture(path, false);
        GUID dimension{};
        if (GetImageFrameDimension(&picture, &dimension) > 1)
          *mimeType += QStringLiteral(";x-kavratech-pagora-animation=yes");
      }
    }
    return entry.kind;
  }
  if (mimeType) *mimeType = QLatin1String(kItemType) + QLatin1String(kAttachedFileType);
  return 7;
}

// Adds to the list without clearing it, in the order annotations, pages, files. An item that
// cannot be packaged is left out and the others go on, so S_OK does not mean that every item got a
// package.
HRESULT CDropContentImporter::PackageList(std::vector<QString>* paths) {
  if (!paths) return E_POINTER;
  for (IAnnotation4Base* annotation : m_annotations) {
    const CFilePath target =
        m_importFolder.MakeUniqueFilePath(QStringLiteral("clipboard"), QStringLiteral(".galleryitem"));
    if (SUCCEEDED(ExportAnnotationAsGalleryItem(annotation, target))) paths->push_back(target);
  }
  for (const auto& page : m_pages) {
    const CFilePath target =
        m_importFolder.MakeUniqueFilePath(QStringLiteral("clipboard"), QStringLiteral(".galleryitem"));
    if (SUCCEEDED(page->ExportAsGalleryItem(target))) paths->push_back(target);
  }
  for (const CFilePath& file : m_files) {
    const QString extension = file.GetExtension().toLower();
    // Packages, and legacy files no converter turned into one, go as they are.
    static const QStringList kKept = {".galleryitem", ".gallery", ".pagora", ".vqi", ".vqc", ".vqk", ".vqt"};
    if (kKept.contains(extension)) {
      paths->push_back(file);
      continue;
    }
    // All files share this one work folder, which PackageFile empties at its start; two packages
    // therefore cannot be built at the same time.
    CFolderPath packageFolder = m_importFolder;
    packageFolder.Append(QStringLiteral("ziptemp"));
    CreateFolderTree(packageFolder);
    // The package is made in the import folder, beside the work folder and not in it, so it is
    // neither zipped into itself nor deleted by the next file's cleanup.
    const CFilePath target = m_importFolder.MakeUniqueFilePath(file.GetTitle(), QStringLiteral(".galleryitem"));
    // With copy false the imported file is moved into the package, not duplicated.
    if (SUCCEEDED(PackageFile(packageFolder, file, target, false))) paths->push_back(target);
  }
  return S_OK;
}

// Fills the folder with the content and its page, then adds manifest and metadata, zips the folder
// to the target and deletes the source. The folder's old contents are lost, so neither source nor
// target may lie in it.
HRESULT CDropContentImporter::PackageFile(const CFolderPath& folder, const CFilePath& source, const CFilePath& target,
                                          bool copy) {
  // Anything left from the file before would be zipped into this package.
  DeleteFolderContents(folder);
  // A package has exactly one page. The other lists collect what the branches place, for the
  // manifest.
  std::vector<QString> pages{folder.Combine(QStringLiteral("page0.svg"))}, pictures, sounds, videos, flash,
      attachmentReferences, attachmentNames;
  QString mimeType;
  int kind = ClassifyFileForPackage(source, &mimeType);
  // Folders are made on demand, so a package holds only those its kind uses.
  auto subfolder = [&folder](const char* name) {
    CFolderPath made = folder;
    made.Append(QLatin1String(name));
    CreateFolderTree(made);
    return made;
  };
  // A metafile gets its page here, before the switch, so that a failed import can still fall
  // through to the picture branch. The type needs no change then, as it already says PNG.
  if (kind == 2) {
    IAnnotation4Base* metafile = nullptr;
    if (SUCCEEDED(ImportWmfFile(nullptr, source, &metafile, 0)) && metafile) {
      WriteObjectPage(folder, metafile);
      metafile->Release();
    } else {
      kind = 1;  // drawn as a picture instead
    }
  }
  QString link;
  switch (kind) {
    case 0:
    case 1: {
      const CFolderPath images = subfolder("images");
      // Kind 0 keeps its extension because its bytes are unchanged; the others are re-encoded, so
      // "scan.tif" becomes "images/scan.png".
      const CFilePath destination =
          images.MakeUniqueFilePath(source.GetTitle(), kind == 0 ? source.GetExtension() : QStringLiteral(".png"));
      if (kind == 0) {
        Place(source, destination, copy);
      } else {
        ZDImage converted(source, false);
        const QString png = QStringLiteral("image/png");
        SaveImageFile(&converted, destination, &png);
      }
      pictures.push_back(destination);
      // The picture is read from its new place, since a moved source no longer exists at the old
      // one.
      ZDImage picture(destination, false);
      WritePicturePage(folder, &picture, QStringLiteral("images/") + destination.GetName(), QString());
      break;
    }
    // The page and preview were already written by the import above.
    case 2: break;
    case 3: {
      const CFilePath destination = subfolder("sounds").MakeUniqueFilePath(source.GetTitle(), QStringLiteral(".mp3"));
      Place(source, destination, copy);
      sounds.push_back(destination);
      // The token is the sound's path within the package; the HTML export later looks for such
      // soundtoken attributes to copy the sounds.
      const QString token = QStringLiteral("sounds/") + destination.GetName();
      // A sound has nothing to show, so the page carries either the given picture or, without one,
      // a text with the file's name. Both bear the same token.
      if (m_soundPicture) {
        const CFilePath picture =
            subfolder("images").MakeUniqueFilePath(QStringLiteral("soundimage"), QStringLiteral(".png"));
        const QString png = QStringLiteral("image/png");
        SaveImageFile(m_soundPicture, picture, &png);
        pictures.push_back(picture);
        WritePicturePage(folder, m_soundPicture, QStringLiteral("images/") + picture.GetName(), token);
      } else {
        CFontInfo font(QStringLiteral("Times New Roman"), 0, 20, false, false, false, 0);
        IAnnotation4Base* text = CreateTextAnnotation(source.GetName(), font, nullptr, 800, 400, true);
        if (text) {
          // The property must be set before the page is written, as the object writes itself from
          // its current state.
          text->SetProperty(CStringProp(ANNPROP_SOUND, token));
          WriteObjectPage(folder, text);
          text->Release();
        }
      }
      break;
    }
    case 4: {
      const CFilePath destination = subfolder("videos").MakeUniqueFilePath(source.GetTitle(), source.GetExtension());
      Place(source, destination, copy);
      videos.push_back(destination);
      WriteMoviePage(folder, "video", destination, QStringLiteral("videos/") + destination.GetName(), true);
      break;
    }
    case 5: {
      // The reference passed below spells out this same folder; the two must be changed together.
      const CFilePath destination =
          subfolder("flash/flash1").MakeUniqueFilePath(source.GetTitle(), QStringLiteral(".swf"));
      Place(source, destination, copy);
      flash.push_back(destination);
      WriteMoviePage(folder, "flash", destination, QStringLiteral("flash/flash1/") + destination.GetName(), false);
      break;
    }
    // Only the address is taken from the shortcut; the file itself does not go into the package.
    case 6: link = ResolveInternetShortcut(source); break;
    case 7: {
      // The plain name is enough here, as the folder was just emptied and holds no other
      // attachment. Link, reference and shown name are all built from that same name.
      const CFilePath destination = subfolder("attachments").Combine(source.GetName());
      Place(source, destination, copy);
      link = QStringLiteral("file://attachments/") + source.GetName();
      attachmentReferences.push_back(QStringLiteral("attachments/") + source.GetName());
      attachmentNames.push_back(source.GetName());
      break;
    }
    default: return E_NOTIMPL;
  }
  // Web links and attachments share this step: both are shown as a linked text with the source's
  // title, and differ only in where the link leads.
  if (kind == 6 || kind == 7) {
    IAnnotation4Base* linked = nullptr;
    if (SUCCEEDED(CreateLinkTextAnnotation(link, source.GetTitle(), m_host, &linked)) && linked) {
      WriteObjectPage(folder, linked);
      linked->Release();
    }
  }
  // Written after the switch, because only then are the final, possibly renamed, files known.
  WriteImsManifest(folder.Combine(QStringLiteral("imsmanifest.xml")), pages, pictures, sounds, attachmentReferences,
                   attachmentNames, flash, videos, {});
  WriteLomMetadataFile(folder.Combine(QStringLiteral("metadata.xml")), mimeType, MetadataFillerTitle());
  // Every page, manifest and metadata file must be in the folder by now; what is added later would
  // not be in the package.
  ZipFolder(folder, target);
  // A converted picture, a drawn metafile and a shortcut were only read, so their sources still
  // exist and are removed here.
  DeleteFileForced(source);
  return S_OK;
}
