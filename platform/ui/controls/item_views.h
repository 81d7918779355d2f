// The item views of list views and tree views: Qt's drag start becomes the control's begin-drag
// notification, and Qt's own drag and drop never starts.
#pragma once

#include <QListWidget>
#include <QTreeWidget>
#include <functional>

namespace platform::ui::detail {

class CDragTree final : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  std::function<void()> onStartDrag;

 protected:
  void startDrag(Qt::DropActions) override {
    if (onStartDrag) onStartDrag();
  }
};

class CDragList final : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void()> onStartDrag;

 protected:
  void startDrag(Qt::DropActions) override {
    if (onStartDrag) onStartDrag();
  }
};

}  // namespace platform::ui::detail
