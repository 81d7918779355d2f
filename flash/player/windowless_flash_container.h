// CWindowlessFlashContainer: a Flash object's movie played by the movie player, with no window of
// its own. It checks the movie with our own reader before the player sees it, opens one player
// connection for it, keeps the movie's latest frame as its preview and draws that on the page
// (colour key or alpha at the page's opacity), asks the owner to redraw when a frame arrives,
// forwards the page's input in movie pixels, and turns the movie's commands into its parent
// side's OnFlashCommand; its enhanced half (enhanced_flash_container.h) talks to the families.
//
// Rules: UI thread only; no call waits for the player (commands are queued, questions answered
// from the last state the player reported). Before a movie is open every player operation answers
// E_FAIL or false. The owner is a plain pointer until DetachParent; afterwards nothing of it is
// touched. Flash 6 and later AVM1 movies are given the host's callbacks (avm1_host_callbacks.h),
// through which variables are set and looping is switched; the others take none (SetVariable
// and ToggleLoop answer E_NOTIMPL, and such a movie loops as it was made to).
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "flash/interfaces/flash_container.h"
#include "flash/player/enhanced_flash_container.h"
#include "flash/player/flash_event_handler.h"
#include "platform/flashplayer/flash_player_api.h"

class CAnnProp;

class CWindowlessFlashContainer final : public CEnhancedFlashContainer {
 public:
  CWindowlessFlashContainer(IFlashAnnotation* owner, FlashContainerServices services);
  ~CWindowlessFlashContainer() override;

  // IFlashInterfaceBase
  HRESULT Activate() override;
  HRESULT Deactivate() override;
  HRESULT Play() override;
  HRESULT Rewind() override;
  HRESULT Forward() override;
  HRESULT Back() override;
  HRESULT ToggleLoop() override;
  HRESULT Stop() override;
  void SetFlag(bool fullSpeed) override;
  bool IsPlaying() override { return m_player && m_player->IsPlaying(); }
  bool IsLooping() override { return m_player && m_looping; }
  bool IsNoScale() override { return m_player && m_scale == flashplayer::ScaleMode::NoScale; }
  void ForwardWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  HRESULT SetMenu() override;
  ZDBitmap* GetPreviewBitmap() override;
  bool OpenMovie(const QString& path, SIZE* size, LONG flags, LONG reserved) override;
  void SetRect(SIZE size) override;
  void Draw(ZDGraphicsContext* context, float x, float y, float width, float height, BYTE opacity,
            bool drawStill) override;
  void SetPosition(const void*) override {}
  void SetWindowMode() override {}
  HRESULT CallMovie(int movieId, const QString& name, const QString& value) override;
  bool CheckPlayerVersion(int minimumVersion) override;

  // From the event sink.
  void OnFrame(const QImage& frame);
  void OnPlayerFailed(const QString& reason);

  const QString& MoviePath() const { return m_path; }
  bool IsActionScript3() const { return m_actionScript3; }
  SIZE Size() const { return m_size; }

 private:
  HRESULT SetVariable(const QString& name, const QString& value);
  HRESULT Control(void (flashplayer::IPlayerConnection::*operation)());

  CFlashEventHandler m_sink{this};
  std::unique_ptr<flashplayer::IPlayerConnection> m_player;
  QImage m_preview;  // premultiplied ARGB, the movie's latest frame at m_size
  bool m_deactivated = true;
  QString m_path;
  SIZE m_size{-1, -1};
  DWORD m_background = 0xFFFFFF;
  bool m_fullSpeed = true;
  bool m_looping = true;
  bool m_actionScript3 = false;
  bool m_takesVariables = false;  // the movie took the host's callbacks
  int m_frameInterval = 0;
  flashplayer::ScaleMode m_scale = flashplayer::ScaleMode::ShowAll;
};
