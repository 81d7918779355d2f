// The header that begins every gallery node, the node type codes and the generic node
// operations. Nodes are plain records made and released by factory functions returning HRESULTs:
// no virtual functions and no reference counts. A node holding a CGalleryObject as its first base
// can be passed wherever a node of any kind is expected; the operations here dispatch on the type.
#pragma once

#include <cstdint>

#include "platform/com/hresult.h"

struct CGalleryMetadata;
struct CGalleryManifest;

enum EGalleryNodeType : int32_t {
  kGalleryItemNode = 1,
  kGalleryFolderNode = 2,
  kGalleryOrganizationNode = 3,
  kGalleryManifestNode = 4,
  kGallerySearchResultsNode = 5,
  kGalleryOldContentNode = 6,
  // 7 is not used.
  kGalleryContentLocationNode = 8,
  kGalleryOnlineResourcesNode = 9,
  kGalleryPlaceholderManifestNode = 10,  // a collection that cannot be reached ("Not Connected")
  kGalleryPlaceholderFolderNode = 11,    // the one folder of such a manifest
};

// Operation-mask bits the system tests; the others travel with the masks.
constexpr uint16_t kGalleryOpAcceptsDrop = 0x0004;
constexpr uint16_t kGalleryOpMetadataEditable = 0x4000;
// The search results node's constant mask.
constexpr uint16_t kGallerySearchResultsOperations = 0x1240;

struct CGalleryObject {
  CGalleryMetadata* metadata;  // owned; null only for nodes that never had one
  int32_t type;

  static int32_t GetType(const CGalleryObject* node);
  static void SetType(CGalleryObject* node, int32_t type);
  static CGalleryMetadata* GetMetadata(const CGalleryObject* node);
  static void SetMetadata(CGalleryObject* node, CGalleryMetadata* metadata);
  // The metadata's identifier, "" without metadata.
  static const char16_t* GetIdentifier(const CGalleryObject* node);
  // The title for the gallery language, "" without metadata or title.
  static const char16_t* GetTitleText(const CGalleryObject* node);
  // The owning manifest (a manifest is its own), null for other kinds and detached nodes.
  static CGalleryManifest* GetManifest(const CGalleryObject* node);
  static uint16_t GetAllowedOperations(const CGalleryObject* node);
  // Every bit set in the node's mask; a folder counts only when its manifest file exists, and
  // kinds other than 1 to 4 have no bits here.
  static bool HasAllowedOperations(const CGalleryObject* node, uint16_t bits);
  // Types 1 to 4, 10 and 11.
  static bool IsModelNode(const CGalleryObject* node);
};

// The display order: -1, 0 or 1; null, non-model nodes and nodes without metadata last; then the
// sort key (or title), the creation time, the identifier by code units and the record address.
// Two different nodes are never equal.
int CompareGalleryNodes(const CGalleryObject* a, const CGalleryObject* b);
