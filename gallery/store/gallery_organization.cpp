// The organization node's record, mask and checks.
#include "gallery/store/gallery_organization.h"

#include "gallery/store/gallery_folder_list.h"
#include "gallery/store/gallery_metadata.h"
#include "gallery/store/gallery_model.h"
#include "gallery/store/gallery_string_list.h"

namespace {
constexpr uint16_t kMyContentOrganization = 0x3444;
constexpr uint16_t kReadOnlyOrganization = 0x1040;
constexpr uint16_t kWritableOrganization = 0x754E;
static_assert((kReadOnlyOrganization | 0x650E) == kWritableOrganization);
}  // namespace

uint16_t CGalleryOrganization::GetAllowedOperations() const {
  if (this == GetMyContentOrganization()) return kMyContentOrganization;
  return IsReadOnly() ? kReadOnlyOrganization : kWritableOrganization;
}

HRESULT CreateGalleryOrganization(CGalleryOrganization** out) {
  if (!out || *out) return E_INVALIDARG;
  CGalleryOrganization* organization = nullptr;
  HRESULT hr = AllocGalleryBuffer(1, &organization);
  if (FAILED(hr)) return hr;
  organization->type = kGalleryOrganizationNode;
  hr = CreateGalleryFolderList(&organization->folders);
  if (SUCCEEDED(hr)) hr = CreateGalleryStringList(&organization->strings);
  if (SUCCEEDED(hr)) hr = CreateGalleryMetadata(organization);
  if (FAILED(hr)) {
    ReleaseGalleryOrganization(&organization);
    return hr;
  }
  *out = organization;
  return S_OK;
}

void ReleaseGalleryOrganization(CGalleryOrganization** organization) {
  if (!organization || !*organization) return;
  ReleaseGalleryStringList(&(*organization)->strings);
  ReleaseGalleryFolderList(&(*organization)->folders);
  ReleaseGalleryMetadata(*organization);
  FreeGalleryBuffer(organization);
}

bool IsValidGalleryOrganization(const CGalleryOrganization* organization, bool deep) {
  if (!organization || organization->type != kGalleryOrganizationNode) return false;
  if (!deep) return true;
  return IsValidGalleryFolderList(organization->folders, true) && IsValidGalleryMetadata(organization->metadata, true);
}
