// CFlashContainerFake: a Flash container that records every call as a line of text and answers
// the player questions (playing, looping, no-scale, preview, background test) from fields the
// test sets. Tests install MakeFlashContainerFake as the container factory.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/zd/zd_image.h"
#include "flash/interfaces/flash_container.h"

// Turns container calls into text lines, appended to one list in call order, so a test can compare
// a whole exchange with plain strings. State questions are answered from public fields that the
// calls themselves leave unchanged. The factory at the end creates the object and publishes it
// through a static slot, which is how a test reaches a container that the code under test asked
// for. The destructor empties that slot if it still points to the dying object.
class CFlashContainerFake final : public IFlashInterface {
 public:
  // The last container made by the factory below (not owned: the Flash object owns it).
  static CFlashContainerFake*& Last() {
    // A function-local static in an inline member gives the whole test program one slot without a
    // separate definition; returning it by reference lets the factory and the destructor assign to
    // it.
    static CFlashContainerFake* last = nullptr;
    return last;
  }
  ~CFlashContainerFake() override {
    // The check matters when several containers live at once: after making A and then B, deleting
    // A leaves the slot at B, while deleting B sets it to null and does not bring A back.
    if (Last() == this) Last() = nullptr;
  }

  HRESULT Activate() override { return Log("Activate"); }
  HRESULT Deactivate() override { return Log("Deactivate"); }
  HRESULT Play() override { return Log("Play"); }
  HRESULT Rewind() override { return Log("Rewind"); }
  HRESULT Forward() override { return Log("Forward"); }
  HRESULT Back() override { return Log("Back"); }
  HRESULT ToggleLoop() override { return Log("ToggleLoop"); }
  HRESULT Stop() override { return Log("Stop"); }
  void SetFlag(bool flag) override { Log(std::string("SetFlag ") + (flag ? "1" : "0")); }
  bool IsPlaying() override { return playing; }
  bool IsLooping() override { return looping; }
  bool IsNoScale() override { return noScale; }
  void ForwardWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The two 16-bit halves of lParam are written as unsigned numbers, low half first: message 512
    // with wParam 1 and lParam 0x0014000A gives "Message 512 1 10,20", and a half holding -1 reads
    // 65535.
    Log("Message " + std::to_string(message) + " " + std::to_string(wParam) + " " +
        std::to_string(static_cast<int>(lParam & 0xFFFF)) + "," +
        std::to_string(static_cast<int>((lParam >> 16) & 0xFFFF)));
  }
  HRESULT SetMenu() override { return Log("SetMenu"); }
  ZDBitmap* GetPreviewBitmap() override {
    // The width alone decides whether there is a preview. Each call makes a new bitmap and the
    // fake keeps no pointer to it, so releasing it falls to the receiver.
    if (previewWidth <= 0) return nullptr;
    auto* bitmap = new ZDBitmap(previewWidth, previewHeight);
    return bitmap;
  }
  // Succeeds without touching the file, leaves the SIZE unwritten and does not set hasMovie; a
  // test that wants HasPersistenceState to be true must set that field itself.
  bool OpenMovie(const QString& path, SIZE*, LONG flags, LONG) override {
    Log("OpenMovie " + path.toStdString() + " " + std::to_string(flags));
    return true;
  }
  void SetRect(SIZE size) override { Log("SetRect " + std::to_string(size.cx) + "x" + std::to_string(size.cy)); }
  void Draw(ZDGraphicsContext*, float x, float y, float width, float height, BYTE opacity, bool) override {
    // Casting to int cuts off fractions, which keeps the lines free of decimals: x 10.7 is logged
    // as 10. The opacity is promoted to int, so 255 appears as digits and not as a character.
    Log("Draw " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + " " +
        std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height)) + " " +
        std::to_string(opacity));
  }
  bool HasPersistenceState() override { return hasMovie; }
  void SetPosition(const void*) override { Log("SetPosition"); }
  void DetachParent() override { Log("DetachParent"); }
  void SetWindowMode() override {}
  HRESULT CallMovie(int, const QString&, const QString&) override { return E_NOTIMPL; }
  bool CheckPlayerVersion(int) override { return false; }

  HRESULT SendPenDown(int x, int y, const QString& t1, const QString&, const QString&, const QString&,
                      LONG value) override {
    return Log("PenDown " + Point(x, y) + " " + t1.toStdString() + " " + std::to_string(value));
  }
  HRESULT SendPenUp(int x, int y, LONG value) override {
    return Log("PenUp " + Point(x, y) + " " + std::to_string(value));
  }
  HRESULT SendPenMove(int x, int y, LONG value) override {
    return Log("PenMove " + Point(x, y) + " " + std::to_string(value));
  }
  HRESULT SendPenSelect(const QString& t1, const QString&, const QString&, const QString&, const QString& t5,
                        LONG) override {
    // Of the five texts just the first and the fifth reach the line, so a difference in the others
    // goes unnoticed by a test.
    return Log("PenSelect " + t1.toStdString() + " " + t5.toStdString());
  }
  HRESULT SendEraser() override { return Log("Eraser"); }
  HRESULT SendNoTool() override { return Log("NoTool"); }
  HRESULT SendDesktopBounds(int id, float d1, float d2, float d3, float d4, float m1, float m2, float m3,
                            float m4) override {
    std::string line = "DesktopBounds " + std::to_string(id);
    // The values follow in parameter order, the four d values before the four m values, each cut
    // to a whole number.
    for (float value : {d1, d2, d3, d4, m1, m2, m3, m4}) line += " " + std::to_string(static_cast<int>(value));
    return Log(line);
  }
  HRESULT SendWriteState() override { return Log("WriteState"); }
  void UnregisterComponentInterfaces() override { Log("Unregister"); }
  // Testing the function first makes an unset background answer false; calling an empty
  // std::function would throw.
  bool IsTransparentAt(float x, float y) override { return background && background(x, y); }
  HRESULT SendZoomRatio(int id, float zoom) override {
    // The ratio is logged in whole percent with the rest cut off: id 4 and zoom 1.5 give
    // "ZoomRatio 4 150", and 1.255 gives 125.
    return Log("ZoomRatio " + std::to_string(id) + " " + std::to_string(static_cast<int>(zoom * 100)));
  }
  HRESULT SendHostMessage(const QString& text) override { return Log("HostMessage " + text.toStdString()); }
  HRESULT SendEnter() override { return Log("Enter"); }
  HRESULT SendLeave() override { return Log("Leave"); }
  HRESULT SendSelected() override { return Log("Selected"); }
  HRESULT SendUnselected() override { return Log("Unselected"); }

  std::vector<std::string> calls;
  bool playing = false, looping = false, noScale = false, hasMovie = false;
  int previewWidth = 0, previewHeight = 0;
  std::function<bool(float, float)> background;

 private:
  static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  // Returning S_OK lets the command methods record and report success in one statement.
  HRESULT Log(std::string line) {
    calls.push_back(std::move(line));
    return S_OK;
  }
};

inline IFlashInterface* MakeFlashContainerFake(IFlashAnnotation*, bool* noPlayer) {
  // The pointer is optional; when given, it is told that a player is present.
  if (noPlayer) *noPlayer = false;
  auto* container = new CFlashContainerFake;
  CFlashContainerFake::Last() = container;
  return container;
}
