// The Flash container as its owner, the Flash page object, drives it: the player operations
// (`IFlashInterfaceBase`), the messages to the host components (`IFlashInterfaceEnhanced`), the
// parent side a player's container offers its event sink (`IFlashParent`), and
// `CreateFlashContainer`, which makes one for an owner.
//
// Rules: the order of the operations is the container contract and stays as it is. The owner
// owns the container it is given and deletes it; the container keeps the owner as a plain pointer
// until DetachParent. The Flash integration installs its container factory at start-up
// (RegisterFlashIntegration); until it has, CreateFlashContainer answers no container and reports
// that no player was created, and the owner then draws nothing and skips every container step.
#pragma once

#include <QString>
#include <string>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

class ZDBitmap;
class ZDGraphicsContext;
struct IFlashAnnotation;

class IFlashInterfaceBase {
 public:
  virtual ~IFlashInterfaceBase() = default;
  virtual HRESULT Activate() = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT Play() = 0;
  virtual HRESULT Rewind() = 0;
  virtual HRESULT Forward() = 0;
  virtual HRESULT Back() = 0;
  virtual HRESULT ToggleLoop() = 0;
  virtual HRESULT Stop() = 0;
  virtual void SetFlag(bool flag) = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsLooping() = 0;
  virtual bool IsNoScale() = 0;
  virtual void ForwardWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual HRESULT SetMenu() = 0;
  // The last rendered picture, a new bitmap owned by the caller, or null.
  virtual ZDBitmap* GetPreviewBitmap() = 0;
  // Opens the movie; the size it reports in pixels. The two words are the owner's open flags and
  // are not used by the containers.
  virtual bool OpenMovie(const QString& path, SIZE* size, LONG flags, LONG reserved) = 0;
  virtual void SetRect(SIZE size) = 0;
  virtual void Draw(ZDGraphicsContext* context, float x, float y, float width, float height, BYTE opacity,
                    bool drawStill) = 0;
  virtual bool HasPersistenceState() = 0;
  // Told when the owner's frame changed; no container acts on it.
  virtual void SetPosition(const void* ownerRect) = 0;
  virtual void DetachParent() = 0;
  virtual void SetWindowMode() = 0;
  virtual HRESULT CallMovie(int movieId, const QString& name, const QString& value) = 0;
  virtual bool CheckPlayerVersion(int minimumVersion) = 0;
};

class IFlashInterfaceEnhanced {
 public:
  virtual ~IFlashInterfaceEnhanced() = default;
  // Pen component: pen down with four numeric texts, pen up, pen move.
  virtual HRESULT SendPenDown(int x, int y, const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                              LONG value) = 0;
  virtual HRESULT SendPenUp(int x, int y, LONG value) = 0;
  virtual HRESULT SendPenMove(int x, int y, LONG value) = 0;
  // Pen-tray component: a pen selection with five numeric texts, the eraser (code 6), no tool (5).
  virtual HRESULT SendPenSelect(const QString& t1, const QString& t2, const QString& t3, const QString& t4,
                                const QString& t5, LONG value) = 0;
  virtual HRESULT SendEraser() = 0;
  virtual HRESULT SendNoTool() = 0;
  // Window-control component.
  virtual HRESULT SendDesktopBounds(int movieId, float d1, float d2, float d3, float d4, float m1, float m2, float m3,
                                    float m4) = 0;
  // Persistence component: asks the movie to send its state.
  virtual HRESULT SendWriteState() = 0;
  virtual void UnregisterComponentInterfaces() = 0;
  // Whether the preview shows the background colour at the movie point.
  virtual bool IsTransparentAt(float x, float y) = 0;
  virtual HRESULT SendZoomRatio(int movieId, float zoom) = 0;
  virtual HRESULT SendHostMessage(const QString& text) = 0;
  virtual HRESULT SendEnter() = 0;
  virtual HRESULT SendLeave() = 0;
  // The movie gained and lost the focus.
  virtual HRESULT SendSelected() = 0;
  virtual HRESULT SendUnselected() = 0;
};

class IFlashInterface : public IFlashInterfaceBase, public IFlashInterfaceEnhanced {};

// The parent side of a real container, called by its event sink and by the enhanced host: the
// movie's commands, its owner's movie id and window mode, the host announcement and calls into
// the movie. The placeholder container has no player and so no parent side.
class IFlashParent {
 public:
  virtual ~IFlashParent() = default;
  virtual void OnHostNotify(WORD value) = 0;
  // The command in the ANSI code page, its arguments as UTF-8.
  virtual bool OnFlashCommand(const std::string& command, const std::string& arguments) = 0;
  virtual int GetMovieId() = 0;
  virtual void AnnounceHost() = 0;
  virtual void OnHostNotifyB() = 0;
  virtual void OnHostNotifyC() = 0;
  virtual bool IsTransparentWindowMode() = 0;
  virtual HRESULT CallMovie(int movieId, const QString& name, const QString& value) = 0;
};

namespace flash {
using FlashContainerFactory = IFlashInterface* (*)(IFlashAnnotation* owner, bool* noPlayer);
namespace detail {
inline FlashContainerFactory& ContainerFactorySlot() {
  static FlashContainerFactory factory = nullptr;
  return factory;
}
}  // namespace detail
// Installs the factory (null removes it); answers the one it replaces.
inline FlashContainerFactory InstallFlashContainerFactory(FlashContainerFactory factory) {
  FlashContainerFactory old = detail::ContainerFactorySlot();
  detail::ContainerFactorySlot() = factory;
  return old;
}
}  // namespace flash

// A container for the owner; noPlayer is set when the player could not be made (the answer is
// then the placeholder container, or null before a factory is installed).
inline IFlashInterface* CreateFlashContainer(IFlashAnnotation* owner, bool* noPlayer) {
  if (noPlayer) *noPlayer = true;
  flash::FlashContainerFactory factory = flash::detail::ContainerFactorySlot();
  return factory ? factory(owner, noPlayer) : nullptr;
}
