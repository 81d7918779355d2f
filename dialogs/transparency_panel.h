// CTransparencyPanel: the properties dialog's panel of opacity steps, each cell showing the
// step's picture or, without pictures, three overlapping ellipses drawn at that opacity.
//
// Rules: the cells are the step values in one row; an opacity that is no step selects no cell.
// SetValue selects without reporting; a click reports ANNPROP_OPACITY with the step's value.
// The step pictures belong to the caller and may be missing (the list, or single entries).
#pragma once

#include <vector>

#include "dialogs/property_panel.h"

class ZDImage;

struct ITransparencyPanel {
  virtual ~ITransparencyPanel() = default;
  virtual void Reserved1() {}
  virtual int Reserved2() { return 0; }
  // The step value of the selected cell, -1 with none.
  virtual int GetValue() const = 0;
  // Selects the cell holding the value, none when no cell does; nothing is reported.
  virtual void SetValue(int opacity) = 0;
};

class CTransparencyPanel : public CPropertyPanel, public ITransparencyPanel {
 public:
  CTransparencyPanel(int initialOpacity, IChangeNotifier* notifier, const QString& title, int cellWidth, int cellHeight,
                     const int* steps, int stepCount, const std::vector<ZDImage*>* stepImages);

  int GetValue() const override;
  void SetValue(int opacity) override;

  void DrawCell(HDC dc, const RECT& cell, bool selected, int index) override;
  void OnCellSelected(int index) override;

 private:
  int IndexOfStep(int opacity) const;
  void DrawEllipses(ZDGraphicsContext* context, const RECT& content, int opacity);

  std::vector<int> m_steps;
  int m_initialOpacity = 255;
  const std::vector<ZDImage*>* m_images = nullptr;
};
