// The working folder: subfolders, tokens and their resolution, adding files once, the picture
// cache, video playback folders and the files the pages refer to.
#include "document/temp_file_manager.h"

#include <tinyxml.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "annotations/annotation_props.h"
#include "annotations/annotation_utils.h"
#include "core/files/file_system.h"
#include "core/xml/xml_reader.h"
#include "core/xml/xml_writer.h"
#include "core/zd/image_files.h"
#include "core/zd/zd_image.h"
#include "document/page_list.h"
#include "document/page_model.h"
#include "document/recovery.h"
#include "platform/win/clock.h"

const char kBuiltInVideoPlayerProperties[] =
    "<xmlproperties><autoPlay>true</autoPlay><autoRewind>true</autoRewind><isLive>false</isLive>"
    "<maintainAspectRatio>false</maintainAspectRatio><skinAutoHide>false</skinAutoHide>"
    "<skin>videoplayerskin.swf</skin><contentPath>movie.flv</contentPath><autoSize>false</autoSize>"
    "<bufferTime>8</bufferTime><volume>50</volume><clicktopause>true</clicktopause></xmlproperties>";

namespace {

const QString kAttachmentsLink = QStringLiteral("file://attachments");
const QString kPlayerMovie = QStringLiteral("videoplayer.swf");
const QString kPlayerProperties = QStringLiteral("videoplayer.properties");
const QString kPlayerSkin = QStringLiteral("videoplayerskin.swf");

// Both kinds of slash are refused on every platform, because a reference may have been written on
// another one.
bool IsPlainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Whether the existing path's canonical form lies inside the folder's canonical form.
bool CanonicallyInside(const QString& path, const CFolderPath& folder) {
  // canonicalFilePath answers an empty string for a path that does not exist, so a missing file or
  // a dangling link counts as not inside.
  const QString real = QFileInfo(path).canonicalFilePath();
  const QString realFolder = QFileInfo(folder.ToString()).canonicalFilePath();
  // The added slash keeps a sibling folder out: without it "/work2/a.png" would pass as lying
  // inside "/work".
  return !real.isEmpty() && !realFolder.isEmpty() && real.startsWith(realFolder + QLatin1Char('/'));
}

// QFileInfo::exists follows links and is false for a dangling one. The second test makes such a
// link count as present, so ConfinedFileInFolder goes on to its canonical check and refuses it.
bool Exists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

}  // namespace

CFilePath ConfinedFileInFolder(const CFolderPath& folder, const QString& name, bool mustExist) {
  if (folder.IsEmpty() || !IsPlainName(name)) return CFilePath();
  const CFilePath path = folder.Combine(name);
  // A missing file has no canonical form to compare; the plain name alone keeps the path in the
  // folder. Callers about to create the file pass mustExist as false.
  if (!Exists(path)) return mustExist ? CFilePath() : path;
  if (!CanonicallyInside(path, folder)) return CFilePath();
  if (mustExist && !QFileInfo(path.ToString()).isFile()) return CFilePath();
  return path;
}

bool FilesHaveSameContent(const CFilePath& a, const CFilePath& b) {
  const LONG size = a.GetSize();
  // The cheap tests come first, so the files are read whole only when size and checksum agree. A
  // negative size is never a match.
  if (size < 0 || size != b.GetSize() || GetFileCheckSum(a) != GetFileCheckSum(b)) return false;
  QByteArray bytesA, bytesB;
  ReadWholeFile(a, bytesA);
  ReadWholeFile(b, bytesB);
  // Comparing with the size again guards against failed reads: two arrays left empty would
  // otherwise be equal.
  return bytesA.size() == size && bytesA == bytesB;
}

CFolderPath CreateUniqueNumberedFolder(const CFolderPath& base, const QString& name) {
  CreateFolderTree(base);
  QDir parent(base.ToString());
  // mkdir fails when the folder exists: the folder that this call makes is its own.
  for (int number = 0; number < 100000; ++number) {
    // The first candidate has no number: "video", then "video1", "video2" and so on.
    const QString candidate = number == 0 ? name : name + QString::number(number);
    if (parent.mkdir(candidate)) return CFolderPath(base.Combine(candidate));
    // If the parent folder is not there, every further mkdir would fail as well, so the search
    // ends at once.
    if (!parent.exists()) break;
  }
  return CFolderPath();
}

// One registered file of any media kind. Size and checksum are those at registration. The picture
// can be dropped by TrimImageCache and loaded again by GetImage, while the thumbnail and frame
// data are made once in RegisterFile and stay. Files that do not load as pictures leave those
// members empty.
struct CTempFileManager::Entry {
  LONG size = -1;
  DWORD checksum = 0;
  DWORD lastUse = 0;
  CFilePath path;
  std::vector<LONG> frameDelays;
  GUID frameDimension{};
  std::unique_ptr<ZDImage> picture;
  std::unique_ptr<ZDBitmap> thumbnail;
  QString token;
};

// Sets up every fixed subfolder under the root, so later methods can place files without creating
// these folders first. The attachments folder is not among them.
CTempFileManager::CTempFileManager(IAttachmentsController* attachments, const CFolderPath& root,
                                   const QString& mediaPath1, const QString& mediaPath2)
    : m_root(root), m_attachments(attachments) {
  const std::pair<CFolderPath*, const char*> subfolders[] = {
      {&m_images, "images"}, {&m_videos, "videos"},   {&m_sounds, "sounds"},      {&m_playingVideos, "playingvideos"},
      {&m_flash, "flash"},   {&m_scratch, "scratch"}, {&m_fixup, "fixupscratch"}, {&m_metadata, "annotationmetadata"}};
  for (const auto& [folder, name] : subfolders) {
    *folder = root;
    folder->Append(QString::fromLatin1(name));
    CreateFolderTree(*folder);
  }
  // Only the folder of the first media path matters: ImportVideo takes the player movie, its
  // properties and the skins from there.
  m_playerFolder = CFilePath(mediaPath1).GetFolder();
  m_skinPath = CFilePath(mediaPath2);
}

CTempFileManager::~CTempFileManager() {
  if (!m_root.IsEmpty()) {
    EmptyWorkingFolder(m_root);
    RemoveFolder(m_root);
  }
}

// Attachment links are recognised by their prefix in any letter case and lead into the attachments
// folder. Everything else must be a registered token: Flash movies are looked up first, then the
// map that holds pictures, sounds, videos and metadata alike. An unknown reference gives an empty
// path.
CFilePath CTempFileManager::ResolveFileLink(const QString& reference) {
  if (reference.left(kAttachmentsLink.size()).compare(kAttachmentsLink, Qt::CaseInsensitive) == 0) {
    CFolderPath attachments = m_root;
    attachments.Append(QStringLiteral("attachments"));
    return ConfinedFileInFolder(attachments, reference.mid(kAttachmentsLink.size() + 1), false);
  }
  CFilePath found;
  if (const auto flash = m_flashMap.find(reference); flash != m_flashMap.end()) {
    found = flash->second;
  } else if (const auto image = m_imageMap.find(reference); image != m_imageMap.end()) {
    found = image->second->path;
  }
  // A registered file that has become a link out of the working folder is not handed out.
  if (!found.IsEmpty() && Exists(found) && !CanonicallyInside(found, m_root)) return CFilePath();
  return found;
}

// Only chooses a path and creates nothing, so the caller should place the file before asking
// again: a second call would give the same answer.
CFilePath CTempFileManager::MakeUniqueName(const QString& title, const QString& extension) const {
  QString base = title;
  base.remove(QLatin1Char('&'));
  // A title names a file, never a folder: separators would place it outside the media folders.
  base.remove(QLatin1Char('/'));
  base.remove(QLatin1Char('\\'));
  // Tested after the removals, since these can leave nothing or a folder name: "/.." has become
  // ".." by now and turns into "temp".
  if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) base = QStringLiteral("temp");
  QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
  const CFolderPath* folder = &m_images;
  if (ext.compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0) folder = &m_sounds;
  if (ext.compare(QLatin1String("flv"), Qt::CaseInsensitive) == 0) folder = &m_videos;
  if (ext.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) folder = &m_metadata;
  CFilePath candidate = folder->Combine(QStringLiteral("%1.%2").arg(base, ext));
  // With "cat.png" and "cat(1).png" present the answer is "cat(2).png".
  for (int counter = 1; FileExists(candidate); ++counter) {
    candidate = folder->Combine(QStringLiteral("%1(%2).%3").arg(base).arg(counter).arg(ext));
  }
  return candidate;
}

// Places the file in the working folder first and looks for a duplicate afterwards, so copying and
// moving share one path. When moving, the source is gone even if its content turns out to be
// registered already and the older token is answered.
HRESULT CTempFileManager::AddFile(const CFilePath& source, const QString& title, QString* token, bool copy) {
  if (source.IsEmpty() || !FileExists(source)) return E_INVALIDARG;
  const QString extension = source.GetExtension();
  if (extension.compare(QLatin1String(".swf"), Qt::CaseInsensitive) == 0) return ImportFlashFile(source, token, copy);
  // Every other extension is placed as MakeUniqueName chooses (unknown ones in the images
  // folder), so that every added file has a place and a token.
  const CFilePath target = MakeUniqueName(title, extension);
  const bool placed = copy ? CopyFilePath(source, target, false) : MoveFilePath(source, target);
  if (!placed) return E_UNEXPECTED;
  // The new file is not registered yet, so a match is always another entry and the new file can be
  // deleted.
  const QString identical = FindImageByContent(target);
  if (!identical.isEmpty()) {
    *token = identical;
    DeleteFileForced(target);
  } else {
    *token = RegisterFile(target);
  }
  return S_OK;
}

QString CTempFileManager::FindImageByContent(const CFilePath& path) const {
  const LONG size = path.GetSize();
  const DWORD checksum = GetFileCheckSum(path);
  for (const auto& [token, entry] : m_imageMap) {
    // The recorded size and checksum spare reading each registered file. An entry for the path
    // itself is skipped, as it would match itself.
    if (entry->size != size || entry->checksum != checksum || entry->path.EqualsNoCase(path)) continue;
    // Size and checksum are only the quick test: two different pictures can share both.
    if (FilesHaveSameContent(entry->path, path)) return token;
  }
  return QString();
}

// Works for every media kind: a sound or video simply gets an entry without picture. Registering
// the same folder and name again replaces the entry and destroys its picture and thumbnail, so
// pointers obtained earlier must not be kept.
QString CTempFileManager::RegisterFile(const CFilePath& path) {
  auto entry = std::make_unique<Entry>();
  // The token joins the last folder name and the file name: "/work/images/cat.png" becomes
  // "images/cat.png".
  entry->token = QStringLiteral("%1/%2").arg(path.GetFolder().ToString().section(QLatin1Char('/'), -1), path.GetName());
  entry->size = path.GetSize();
  entry->checksum = GetFileCheckSum(path);
  entry->lastUse = GetTickCount();
  entry->path = path;
  ZDImage* picture = nullptr;
  if (SUCCEEDED(LoadImageFile(&picture, path)) && picture) {
    entry->picture.reset(picture);
    // The thumbnail is made while the picture is at hand, so it can be shown later without loading
    // the full picture again.
    entry->thumbnail.reset(CreateScaledBitmap(kImageThumbnailWidth, kImageThumbnailHeight, picture));
    GetImageFrameDimension(picture, &entry->frameDimension);
    GetAnimationFrameDelays(picture, &entry->frameDelays);
  }
  QString token = entry->token;
  m_imageMap[token] = std::move(entry);
  ++m_loadCount;
  return token;
}

void CTempFileManager::RegisterExistingFiles() {
  const auto registerAll = [this](const CFolderPath& folder) {
    std::vector<CFilePath> files;
    folder.ListFiles(QStringLiteral("*"), files);
    for (const CFilePath& file : files) RegisterFile(file);
  };
  registerAll(m_images);
  registerAll(m_sounds);
  registerAll(m_videos);
  std::vector<CFolderPath> movies;
  m_flash.ListSubfolders(QStringLiteral("*"), movies, false);
  // Each movie lives in a folder of its own, so its token has three parts, as in
  // "flash/flash2/quiz.swf". Only the .swf files get tokens; other files in the folder travel with
  // it.
  for (const CFolderPath& movie : movies) {
    std::vector<CFilePath> files;
    movie.ListFiles(QStringLiteral("*.swf"), files);
    const QString movieName = CFilePath(movie).GetName();
    for (const CFilePath& file : files) {
      m_flashMap[QStringLiteral("flash/%1/%2").arg(movieName, file.GetName())] = file;
    }
  }
  registerAll(m_metadata);
}

// The picture stays owned by the entry. The pointer holds only until the cache is trimmed or the
// token is registered again, so callers fetch it anew for each use.
ZDImage* CTempFileManager::GetImage(const QString& token) {
  const auto found = m_imageMap.find(token);
  if (found == m_imageMap.end()) return nullptr;
  Entry& entry = *found->second;
  // Absent after a trim, or because the file never loaded; in the latter case every call tries
  // again and answers null.
  if (!entry.picture) {
    ++m_loadCount;
    ZDImage* picture = nullptr;
    if (SUCCEEDED(LoadImageFile(&picture, entry.path))) entry.picture.reset(picture);
  }
  // Restarts the idle time that TrimImageCache measures.
  entry.lastUse = GetTickCount();
  return entry.picture.get();
}

// Answers the small thumbnail, which neither loads the full picture nor counts as a use of it.
ZDImage* CTempFileManager::GetPreviewImage(const QString& token) { return GetImageThumbnail(token); }

ZDBitmap* CTempFileManager::GetImageThumbnail(const QString& token) {
  const auto found = m_imageMap.find(token);
  return found == m_imageMap.end() ? nullptr : found->second->thumbnail.get();
}

// Answers 0 for an unknown token and leaves the dimension untouched; a registered file without
// delays counts as one frame.
int CTempFileManager::GetImageFrameInfo(const QString& token, GUID* dimension) {
  const auto found = m_imageMap.find(token);
  if (found == m_imageMap.end()) return 0;
  *dimension = found->second->frameDimension;
  const int delays = static_cast<int>(found->second->frameDelays.size());
  return delays == 0 ? 1 : delays;
}

LONG CTempFileManager::GetFrameDelay(const QString& token, int frame) {
  const auto found = m_imageMap.find(token);
  if (found == m_imageMap.end()) return 0;
  const std::vector<LONG>& delays = found->second->frameDelays;
  // A still picture answers 1 frame but keeps no delays: index 0 must not read past the end.
  return frame >= 0 && frame < static_cast<int>(delays.size()) ? delays[static_cast<size_t>(frame)] : 0;
}

void CTempFileManager::TrimImageCache() {
  // The limit is chosen once, before the loop: with more than 5 loads a picture goes after 1
  // second of idling, otherwise after 2 minutes. Dropping pictures during the loop does not change
  // it.
  const DWORD limit = m_loadCount > kImageLoadCountBusy ? kImageIdleLimitBusyMs : kImageIdleLimitMs;
  const DWORD now = GetTickCount();
  for (auto& [token, entry] : m_imageMap) {
    // The unsigned difference stays right when the tick count wraps: a last use at 0xFFFFFF00 and
    // a present of 0x100 give 512 ms.
    if (!entry->picture || now - entry->lastUse <= limit) continue;
    entry->picture.reset();
    --m_loadCount;
  }
}

// Prepares a fresh playback folder with the player movie and its skin, and answers the player
// properties as text. The video itself is not copied; contentPath points to where it lies. The
// properties come from the caller if given, else from the player folder, else from the built-in
// text.
HRESULT CTempFileManager::ImportVideo(const QString& videoToken, CFilePath* playerMovie, QString* propertiesText,
                                      const QString& currentProperties) {
  const CFilePath video = ResolveFileLink(videoToken);
  if (video.IsEmpty()) return E_INVALIDARG;
  // Without a player there is nothing to play with, and no folder to keep its properties in.
  if (m_playerFolder.IsEmpty()) return E_FAIL;
  const CFolderPath folder = CreateUniqueNumberedFolder(m_playingVideos, QStringLiteral("video"));
  if (folder.IsEmpty()) return E_FAIL;

  TiXmlDocument properties;
  if (!currentProperties.isEmpty()) {
    const HRESULT parsed = ParseXmlString(properties, currentProperties.toStdString());
    if (FAILED(parsed)) return parsed;
  } else if (FAILED(LoadXmlFile(properties, m_playerFolder.Combine(kPlayerProperties)))) {
    const DWORD length = sizeof kBuiltInVideoPlayerProperties - 1;
    // Stored so that the next call finds a properties file. The result is not needed, because the
    // built-in text itself is parsed below.
    WriteBufferToFile(m_playerFolder.Combine(kPlayerProperties), kBuiltInVideoPlayerProperties, length);
    const HRESULT parsed = ParseXmlString(properties, kBuiltInVideoPlayerProperties);
    if (FAILED(parsed)) return parsed;
  }

  CComPtr<IKAVRAXMLWriter> writer;
  CreateXmlStringWriter(&writer);
  writer->StartElement("xmlproperties");
  QString skinName;
  bool hasTitle = false;
  if (TiXmlElement* root = GetXmlRootElement(&properties)) {
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
      std::string name, text;
      // Elements without a name or text are dropped rather than written back empty.
      if (FAILED(GetXmlElementName(child, name)) || name.empty() || FAILED(GetXmlElementTextA(child, text)) ||
          text.empty()) {
        continue;
      }
      // The old path belongs to another video or to the default; the right one is written after
      // the loop, and there must be only one.
      if (name == "contentPath") continue;
      if (name == "skin") {
        // The skin is copied from the player folder: only a plain file name inside it is taken.
        const QString skin = QString::fromStdString(text);
        // A refused skin is left out of the output and skinName stays empty, so the default skin
        // is taken below.
        if (ConfinedFileInFolder(m_playerFolder, skin, false).IsEmpty()) continue;
        skinName = skin;
      }
      // An existing title is kept; only without one does the video's file title serve.
      if (name == "title") hasTitle = true;
      writer->WriteElementText(name, text);
    }
  }
  if (!CopyFilePath(m_playerFolder.Combine(kPlayerMovie), folder.Combine(kPlayerMovie), true)) return E_FAIL;
  if (!hasTitle) writer->WriteElementText("title", video.GetTitle().toStdString());
  // A skin accepted in the loop already has its element in the output; only the default skin still
  // needs one.
  if (!skinName.isEmpty()) {
    m_skinPath = m_playerFolder.Combine(skinName);
  } else {
    m_skinPath = m_playerFolder.Combine(kPlayerSkin);
    writer->WriteElementText("skin", m_skinPath.GetName().toStdString());
  }
  // The skin lies beside the player movie under the very name the properties give.
  if (!m_skinPath.IsEmpty() && !CopyFilePath(m_skinPath, folder.Combine(m_skinPath.GetName()), true)) return E_FAIL;
  *playerMovie = folder.Combine(kPlayerMovie);
  writer->WriteElementText("contentPath", video.FsPath());
  writer->EndElement("xmlproperties");
  *propertiesText = QString::fromStdString(writer->GetString());
  return S_OK;
}

// Walks an object and, if it is a group, everything below it. The file token is read only from
// objects without a child list, while sound and metadata are read from groups too.
void CTempFileManager::CollectAnnotationFiles(IAnnotation4Base* object, std::vector<CFilePath>* files,
                                              std::vector<CFolderPath>* flashFolders) {
  const CAnnotationArray* children = GetAnnotationChildren(object);
  CStringProp token(ANNPROP_FILE_TOKEN);
  if (!children && SUCCEEDED(object->GetProperty(token)) && !token.Value().isEmpty()) {
    // Flash is tested before ResolveFileLink, which would give only the .swf file; the whole
    // folder is needed, since a movie may use files beside it.
    if (const auto flash = m_flashMap.find(token.Value()); flash != m_flashMap.end()) {
      flashFolders->push_back(flash->second.GetFolder());
    } else if (const CFilePath path = ResolveFileLink(token.Value()); !path.IsEmpty()) {
      files->push_back(path);
    }
  }
  CStringProp sound(ANNPROP_SOUND);
  if (SUCCEEDED(object->GetProperty(sound)) && !sound.Value().isEmpty()) {
    if (const CFilePath path = ResolveFileLink(sound.Value()); !path.IsEmpty()) files->push_back(path);
  }
  CStringProp metadata(ANNPROP_METADATA_RESOLVED);
  if (SUCCEEDED(object->GetProperty(metadata)) && !metadata.Value().isEmpty()) {
    // This property already holds a path rather than a token, so it is taken as it stands.
    files->push_back(CFilePath(metadata.Value()));
  }
  if (children) {
    for (IAnnotation4Base* child : *children) CollectAnnotationFiles(child, files, flashFolders);
  }
}

// Goes through every page that has a model, with its objects and both backgrounds. Results are
// appended to the lists; at the end the files, including those the caller passed in, are reduced
// to one of each. The Flash folders are not, so a folder used by two objects appears twice.
void CTempFileManager::CollectReferencedFiles(IPageListModel* pages, std::vector<CFilePath>* files,
                                              std::vector<CFolderPath>* flashFolders) {
  std::vector<QString> names;
  pages->CopyPageNames(&names);
  for (const QString& name : names) {
    INotePageModel* page = pages->GetPageModel(name);
    if (!page) continue;
    for (int index = 0; index < page->GetAnnotationCount(); ++index) {
      IAnnotation4Base* object = page->GetAnnotationAt(index);
      if (!object) continue;
      CollectAnnotationFiles(object, files, flashFolders);
      // GetAnnotationAt hands out a reference, which is given back once the files are collected;
      // the two background getters below work the same way.
      object->Release();
    }
    for (IAnnotation4Base* background : {page->GetBackgroundPattern(), page->GetRepeatingPattern()}) {
      if (!background) continue;
      CollectAnnotationFiles(background, files, flashFolders);
      background->Release();
    }
  }
  std::vector<CFilePath> unique;
  for (const CFilePath& file : *files) {
    // Names differing only in letter case count as one file, and the first spelling stays.
    if (std::none_of(unique.begin(), unique.end(), [&](const CFilePath& kept) { return kept.EqualsNoCase(file); })) {
      unique.push_back(file);
    }
  }
  *files = std::move(unique);
}
