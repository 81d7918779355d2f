// The converter's services object and null document host.
#include "Source/Components/PGRFileConverter/converter_hosts.h"

#include "core/zd/zd_image.h"
#include "platform/win/resources.h"

namespace {

// Supplies the placeholder picture, the page-link answer and the page name that page code asks for
// when no viewer is running. The services object loads its picture once and owns it, and
// installing a new object hands the shell a pointer that stays owned here.
constexpr int kFlashPlaceholderResource = 800;

}  // namespace

CConverterAnnotationResource::CConverterAnnotationResource() = default;
CConverterAnnotationResource::~CConverterAnnotationResource() = default;

ZDImage* CConverterAnnotationResource::GetFlashPlaceholderImage() {
  if (!m_placeholderLoaded) {
    // Set before the load, so a missing picture is not looked up again on each call; a null
    // pointer alone could not tell "not tried" from "not there".
    m_placeholderLoaded = true;
    m_placeholder.reset(CreateBitmapFromResource(nullptr, MAKEINTRESOURCEW(kFlashPlaceholderResource)));
    // A resource the program lacks reads as a picture without size: there is no placeholder.
    if (m_placeholder && (m_placeholder->GetWidth() == 0 || m_placeholder->GetHeight() == 0)) m_placeholder.reset();
  }
  return m_placeholder.get();
}

HRESULT CConverterAnnotationResource::GetLinkTargetPage(const QString&, int, int* pageNumber) {
  if (pageNumber) *pageNumber = 1;
  return S_OK;
}

void InstallConverterAnnotationResource() {
  static std::unique_ptr<CConverterAnnotationResource> installed;
  auto fresh = std::make_unique<CConverterAnnotationResource>();
  shell::SetPlatformServices(fresh.get());
  // The old object is deleted here, after the shell has been given the new one. In the other order
  // the shell would hold a pointer to a deleted object for a moment.
  installed = std::move(fresh);
}

void CNullDocumentHost::GetCurrentPageName(QString* pageName) {
  if (pageName) *pageName = m_pageName;
}
