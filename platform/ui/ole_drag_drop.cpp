// OLE drag and drop over Qt's drag events and QDrag. A registered window's widget accepts drops
// and hands its drag events to the target as OLE calls; the target's effect becomes the event's
// drop action. DoDragDrop runs QDrag with mime data over the data object, or a scripted drop;
// the drag's data outlives the drag loop for a minute when it went to another program, which
// reads it after the drop.
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>

#include "platform/com/mime_data_object.h"
#include "platform/ui/ole.h"
#include "platform/ui/window_impl.h"

namespace {

using platform::ui::detail::CWindow;
using platform::ui::detail::Find;

constexpr DWORD kResultEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
// How long another program has to read what was dropped on it.
constexpr int kOutsideDropReadMs = 60000;

struct CActionEffect {
  Qt::DropAction action;
  DWORD effect;
};
const CActionEffect kActions[] = {
    {Qt::CopyAction, DROPEFFECT_COPY},
    {Qt::MoveAction, DROPEFFECT_MOVE},
    {Qt::LinkAction, DROPEFFECT_LINK},
};

DWORD EffectsOf(Qt::DropActions actions) {
  DWORD effects = DROPEFFECT_NONE;
  for (const CActionEffect& a : kActions)
    if (actions & a.action) effects |= a.effect;
  return effects;
}
Qt::DropActions ActionsOf(DWORD effects) {
  Qt::DropActions actions;
  for (const CActionEffect& a : kActions)
    if (effects & a.effect) actions |= a.action;
  return actions;
}
// One effect of those a target answered, as Qt wants it: move before copy before link.
Qt::DropAction ActionOf(DWORD effects) {
  if (effects & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (effects & DROPEFFECT_COPY) return Qt::CopyAction;
  if (effects & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// The mouse messages' key flags, and Alt, which drags tell too.
DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  const auto state = static_cast<DWORD>(platform::ui::detail::MouseKeyFlags(buttons, modifiers));
  return (modifiers & Qt::AltModifier) ? state | MK_ALT : state;
}

class CDropFilter;
// The drop targets by window, with the filter that hands them the window's drag events.
struct CRegistration {
  IDropTarget* target;
  CDropFilter* filter;
};
std::map<HWND, CRegistration>& Targets() {
  static std::map<HWND, CRegistration> targets;
  return targets;
}

// The target of the window or of its nearest ancestor that has one.
IDropTarget* TargetOf(HWND window) {
  for (HWND w = window; w; w = GetParent(w))
    if (auto it = Targets().find(w); it != Targets().end()) return it->second.target;
  return nullptr;
}

// The data object of a drag: our own when it comes from this process, else one over a copy of
// what the other program offers.
IDataObject* DataObjectOf(const QMimeData* mime) {
  if (auto* ours = dynamic_cast<const CDataObjectMimeData*>(mime)) {
    IDataObject* object = ours->DataObject();
    object->AddRef();
    return object;
  }
  return new CMimeDataObject(mime ? CopyMimeData(*mime) : std::make_unique<QMimeData>());
}

// Hands a registered window's drag events to its target. It lives as long as the window's widget,
// and lets the target go with it.
class CDropFilter final : public QObject {
 public:
  CDropFilter(HWND window, QWidget* widget) : QObject(widget), m_window(window) {}
  ~CDropFilter() override {
    Forget();
    if (auto it = Targets().find(m_window); it != Targets().end()) {
      it->second.target->Release();
      Targets().erase(it);
    }
  }

 protected:
  bool eventFilter(QObject* object, QEvent* e) override {
    auto* widget = qobject_cast<QWidget*>(object);
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: return Dropping(widget, static_cast<QDropEvent*>(e));
      case QEvent::DragLeave:
        if (IDropTarget* target = TargetOf(m_window)) target->DragLeave();
        Forget();
        return true;
      default: return false;
    }
  }

 private:
  bool Dropping(QWidget* widget, QDropEvent* e) {
    IDropTarget* target = TargetOf(m_window);
    if (!target || !widget) return false;
    const DWORD allowed = EffectsOf(e->possibleActions());
    const DWORD keys = KeyStateOf(e->buttons(), e->modifiers());
    const QPoint screen = widget->mapToGlobal(e->position().toPoint());
    const POINTL point{screen.x(), screen.y()};
    DWORD effect = allowed;
    if (e->type() == QEvent::DragEnter || !m_data) {
      Forget();
      m_data = DataObjectOf(e->mimeData());
    }
    if (e->type() == QEvent::DragEnter) {
      target->DragEnter(m_data, keys, point, &effect);
    } else if (e->type() == QEvent::DragMove) {
      target->DragOver(keys, point, &effect);
    } else {
      target->Drop(m_data, keys, point, &effect);
      Forget();
    }
    const Qt::DropAction action = ActionOf(effect & allowed & kResultEffects);
    e->setDropAction(action);
    // The enter is taken even when refused, so that moves may still find a place to drop.
    if (action != Qt::IgnoreAction || e->type() == QEvent::DragEnter)
      e->accept();
    else
      e->ignore();
    return true;
  }
  void Forget() {
    if (m_data) m_data->Release();
    m_data = nullptr;
  }

  HWND m_window;
  IDataObject* m_data = nullptr;  // while a drag is over the window
};

CDragScript*& CurrentScript() {
  static CDragScript* script = nullptr;
  return script;
}

bool CanDrag() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  CWindow* w = Find(window);
  if (!w || !w->widget) return DRAGDROP_E_INVALIDHWND;
  if (!target) return E_INVALIDARG;
  if (Targets().count(window)) return DRAGDROP_E_ALREADYREGISTERED;
  target->AddRef();
  auto* filter = new CDropFilter(window, w->widget);
  Targets()[window] = CRegistration{target, filter};
  w->widget->setAcceptDrops(true);
  w->widget->installEventFilter(filter);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  CWindow* w = Find(window);
  if (!w) return DRAGDROP_E_INVALIDHWND;
  auto it = Targets().find(window);
  if (it == Targets().end()) return DRAGDROP_E_NOTREGISTERED;
  if (w->widget) w->widget->setAcceptDrops(false);
  delete it->second.filter;  // it lets the target go
  return S_OK;
}

CDragScript::CDragScript(std::vector<CScriptedDrop> drops) : m_drops(std::move(drops)), m_previous(CurrentScript()) {
  CurrentScript() = this;
}

CDragScript::~CDragScript() { CurrentScript() = m_previous; }

namespace {

// A drop as the person makes it: the press that starts the drag over the window, one move, and
// the release (or Escape).
HRESULT ScriptedDrag(const CScriptedDrop& drop, IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
  const DWORD held = drop.keyState | MK_LBUTTON;
  if (source->QueryContinueDrag(FALSE, held) == DRAGDROP_S_CANCEL) return DRAGDROP_S_CANCEL;
  IDropTarget* target = TargetOf(drop.window);
  if (target) target->AddRef();
  const POINTL point{drop.point.x, drop.point.y};
  DWORD shown = DROPEFFECT_NONE;
  if (target) {
    shown = allowed;
    target->DragEnter(data, held, point, &shown);
    source->GiveFeedback(shown & allowed & kResultEffects);
    shown = allowed;
    target->DragOver(held, point, &shown);
  }
  source->GiveFeedback(shown & allowed & kResultEffects);
  const HRESULT next = source->QueryContinueDrag(drop.escape, drop.keyState);
  HRESULT result = DRAGDROP_S_CANCEL;
  if (next == DRAGDROP_S_DROP) {
    result = DRAGDROP_S_DROP;
    if (target) {
      DWORD chosen = allowed;
      target->Drop(data, drop.keyState, point, &chosen);
      *effect = chosen & allowed & kResultEffects;
    }
  } else if (target) {
    target->DragLeave();
  }
  if (target) target->Release();
  return result;
}

}  // namespace

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect) {
  if (!data || !source || !effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  if (CDragScript* script = CurrentScript()) {
    if (script->m_next >= script->m_drops.size()) {
      ++script->m_unanswered;
      return DRAGDROP_S_CANCEL;
    }
    return ScriptedDrag(script->m_drops[script->m_next++], data, source, allowedEffects, effect);
  }
  if (!CanDrag()) return DRAGDROP_S_CANCEL;
  QWidget* from = QApplication::widgetAt(QCursor::pos());
  if (!from) from = QApplication::activeWindow();
  if (!from) return DRAGDROP_S_CANCEL;
  if (source->QueryContinueDrag(FALSE, KeyStateOf(QGuiApplication::mouseButtons(),
                                                  QGuiApplication::keyboardModifiers())) == DRAGDROP_S_CANCEL)
    return DRAGDROP_S_CANCEL;
  // Qt may still use the drag after exec returns: it goes with the event loop.
  QPointer<QDrag> drag = new QDrag(from);
  drag->setMimeData(new CDataObjectMimeData(data));
  QObject::connect(drag, &QDrag::actionChanged, drag,
                   [source](Qt::DropAction action) { source->GiveFeedback(EffectsOf(action)); });
  const Qt::DropAction done = drag->exec(ActionsOf(allowedEffects), ActionOf(allowedEffects));
  // Another program reads the data only after the drop (the drag loop has ended by then): the
  // drag, and with it the data object, stays until it has been read. A drop on our own windows
  // has read everything already.
  if (drag && drag->target()) {
    drag->deleteLater();
  } else if (drag) {
    QTimer::singleShot(kOutsideDropReadMs, drag, &QObject::deleteLater);
  }
  *effect = EffectsOf(done) & allowedEffects;
  return done == Qt::IgnoreAction ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}
