// CStaticLink: a static text that looks like a hyperlink and opens its target with the desktop's
// programs when clicked; CLinkTarget is the target it opens.
//
// Rules:
// - Without a target of its own the link opens its window text. A text of 8 characters or more
//   that contains '@' and starts with neither "http://" nor "mailto:" is a mail address and opens
//   as "mailto:" + the text; anything else opens as it is.
// - After a successful opening the link shows the visited colour; a failure only beeps.
// - A text link is drawn underlined in its colour; pictures keep their look.
#pragma once

#include <QString>

#include "platform/ui/controls/static.h"

class CLinkTarget {
 public:
  CLinkTarget() = default;
  explicit CLinkTarget(const QString& target) : m_target(target) {}
  virtual ~CLinkTarget() = default;
  // Opens the target; answers the shell's result (above 32 for success), 0 for no target.
  virtual INT_PTR Navigate();

  QString m_target;
};

class CStaticLink : public CStatic {
 public:
  static constexpr COLORREF kUnvisitedColor = 0x00FF0000;
  static constexpr COLORREF kVisitedColor = 0x00800080;

  CStaticLink(const QString& text = QString(), bool deleteOnDestroy = false, bool linkEnabled = true);

  // The target a click opens for a text: "mailto:" before a mail address, else the text.
  static QString TargetForText(const QString& text);

  COLORREF GetColor() const { return m_color; }
  const CLinkTarget& Target() const { return m_link; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // A text link draws underlined in its colour on its parent's background.
  HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

 private:
  void OnClick();

  CLinkTarget m_link;
  COLORREF m_color = kUnvisitedColor;
  HCURSOR m_cursor = nullptr;
  CFont m_underlined;  // made from the control's font on first use
  bool m_deleteOnDestroy = false;
  bool m_linkEnabled = true;
};
