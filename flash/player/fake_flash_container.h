// CFakeFlashContainer: the placeholder that stands in for the movie player when none can be made.
// It keeps the movie's frame size so the object keeps its size, draws the shell's placeholder
// picture in place of the movie, and answers every player and component operation without effect.
//
// Rules: owns only the movie path; the owner is kept and never called. The container factory
// answers it, with the no-player flag set, wherever the movie player cannot be had.
#pragma once

#include "flash/interfaces/flash_container.h"
#include "flash/interfaces/flash_integration.h"
#include "flash/script/inert_component_relays.h"

class CFakeFlashContainer final : public CInertComponentRelays {
 public:
  explicit CFakeFlashContainer(IFlashAnnotation* owner) : m_owner(owner) {}

  HRESULT Activate() override { return S_OK; }
  HRESULT Deactivate() override { return S_OK; }
  HRESULT Play() override { return E_FAIL; }
  HRESULT Rewind() override { return E_FAIL; }
  HRESULT Forward() override { return E_FAIL; }
  HRESULT Back() override { return E_FAIL; }
  HRESULT ToggleLoop() override { return E_FAIL; }
  HRESULT Stop() override { return E_FAIL; }
  void SetFlag(bool) override {}
  bool IsPlaying() override { return false; }
  bool IsLooping() override { return false; }
  bool IsNoScale() override { return false; }
  void ForwardWindowMessage(UINT, WPARAM, LPARAM) override {}
  HRESULT SetMenu() override { return S_OK; }
  ZDBitmap* GetPreviewBitmap() override { return nullptr; }
  bool OpenMovie(const QString& path, SIZE* size, LONG flags, LONG reserved) override;
  void SetRect(SIZE size) override { m_size = size; }
  void Draw(ZDGraphicsContext* context, float x, float y, float width, float height, BYTE opacity,
            bool drawStill) override;
  bool HasPersistenceState() override { return false; }
  void SetPosition(const void*) override {}
  void DetachParent() override {}
  void SetWindowMode() override {}
  HRESULT CallMovie(int, const QString&, const QString&) override { return E_NOTIMPL; }
  bool CheckPlayerVersion(int) override { return false; }

  const QString& MoviePath() const { return m_path; }
  SIZE Size() const { return m_size; }

 private:
  IFlashAnnotation* m_owner;
  QString m_path;
  SIZE m_size{0, 0};
};
