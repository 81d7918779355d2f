// The test-only menu description for the scenario crawler (see menu_dump.h). It reads only what
// the Qt menus show, so the crawler sees the states the command handlers left, as a person does.
#include "platform/ui/menu_dump.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QVariant>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

namespace {

constexpr char kVariable[] = "PAGORA_TEST_MENU_DUMP";
constexpr char kOwnerProperty[] = "pagoraMenuOwner";

QJsonObject Rect(const QRect& r) {
  return QJsonObject{{"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}};
}

// The frame's keys: an ACCEL's flags, key (a virtual key or a character) and command.
QJsonArray Keys(HWND owner) {
  QJsonArray keys;
  auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(owner));
  if (!frame || !frame->m_hAccelTable) return keys;
  std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableW(frame->m_hAccelTable, nullptr, 0)));
  CopyAcceleratorTableW(frame->m_hAccelTable, entries.data(), static_cast<int>(entries.size()));
  for (const ACCEL& a : entries) keys.append(QJsonObject{{"flags", a.fVirt}, {"key", a.key}, {"id", a.cmd}});
  return keys;
}

QJsonObject Bar(QMenuBar* bar) {
  QJsonArray items;
  for (QAction* a : bar->actions())
    items.append(QJsonObject{
        {"text", a->text()},
        {"enabled", a->isEnabled()},
        {"rect", Rect(QRect(bar->mapToGlobal(bar->actionGeometry(a).topLeft()), bar->actionGeometry(a).size()))}});
  const auto owner = reinterpret_cast<HWND>(bar->property(kOwnerProperty).toULongLong());
  return QJsonObject{{"window", static_cast<qint64>(bar->window()->winId())}, {"items", items}, {"keys", Keys(owner)}};
}

QJsonObject Popup(QMenu* menu) {
  QJsonArray items;
  for (QAction* a : menu->actions()) {
    // An owner-drawn item's text is only the mark its style finds it by.
    const QString text = a->text().startsWith(QChar(1)) ? QString() : a->text();
    items.append(QJsonObject{
        {"id", a->menu() ? 0 : a->data().toLongLong()},
        {"text", text},
        {"separator", a->isSeparator()},
        {"submenu", a->menu() != nullptr},
        {"enabled", a->isEnabled()},
        {"checked", a->isChecked()},
        {"rect", Rect(QRect(menu->mapToGlobal(menu->actionGeometry(a).topLeft()), menu->actionGeometry(a).size()))}});
  }
  return QJsonObject{{"window", static_cast<qint64>(menu->winId())}, {"title", menu->title()}, {"items", items}};
}

void Dump(const QString& path) {
  QJsonArray bars, popups;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (auto* menu = qobject_cast<QMenu*>(w)) popups.append(Popup(menu));
    for (QMenuBar* bar : w->findChildren<QMenuBar*>())
      if (bar->isVisible()) bars.append(Bar(bar));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QJsonDocument(QJsonObject{{"bars", bars}, {"menus", popups}}).toJson(QJsonDocument::Compact));
  file.commit();
}

class CMenuDumpFilter final : public QObject {
 public:
  explicit CMenuDumpFilter(QString path) : m_path(std::move(path)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize || type == QEvent::Move) {
      // After the event, so a menu being shown counts as visible.
      QMetaObject::invokeMethod(
          this, [this] { Dump(m_path); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString m_path;
};

}  // namespace

namespace platform::ui::detail {

void WatchMenuForTests(QWidget* menu, HWND owner) {
  static const QString path = qEnvironmentVariable(kVariable);
  if (path.isEmpty() || !QApplication::instance()) return;
  static auto* filter = new CMenuDumpFilter(path);
  menu->setProperty(kOwnerProperty, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(owner)));
  menu->installEventFilter(filter);
  // A menu bar taken away (full screen) goes without a Hide event.
  QObject::connect(menu, &QObject::destroyed, filter, [] {
    QMetaObject::invokeMethod(
        filter, [] { Dump(path); }, Qt::QueuedConnection);
  });
}

}  // namespace platform::ui::detail
