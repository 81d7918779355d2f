/*
 * Collects prepared answers to modal requests, one list per kind of request, and keeps track of
 * which script is current. A script becomes current when it is constructed and gives way to the
 * one before it when destroyed. The adding methods return the script itself, so calls can be
 * chained. When a dialog would need a person, MayShowModal decides from the Qt platform whether it
 * may appear.
 */
#include "platform/ui/script.h"

#include <QGuiApplication>
#include <cstdio>

namespace platform::ui {
namespace {
CUiScript* g_script = nullptr;

const char* KindName(CUiRequest::Kind kind) {
  switch (kind) {
    case CUiRequest::Kind::Dialog:
      return "dialog";
    case CUiRequest::Kind::MessageBox:
      return "message box";
    case CUiRequest::Kind::PopupMenu:
      return "popup menu";
    case CUiRequest::Kind::OpenFile:
      return "open file dialog";
    case CUiRequest::Kind::SaveFile:
      return "save file dialog";
    case CUiRequest::Kind::Color:
      return "colour dialog";
    case CUiRequest::Kind::Folder:
      return "folder dialog";
  }
  return "request";
}
}  // namespace

// Scripts nest: with A alive, constructing B makes B current and remembers A, and destroying B
// brings A back. They must therefore be destroyed in reverse order.
CUiScript::CUiScript() : m_previous(g_script) { g_script = this; }
CUiScript::~CUiScript() { g_script = m_previous; }

CUiScript& CUiScript::Dialog(std::function<INT_PTR(HWND)> action) {
  m_answers.dialogs.push_back(std::move(action));
  return *this;
}
CUiScript& CUiScript::Dialog(INT_PTR result) {
  // A fixed result is stored as an action that ignores its window, so both forms share one list.
  return Dialog([result](HWND) { return result; });
}
CUiScript& CUiScript::MessageBox(int result) {
  m_answers.boxes.push_back(result);
  return *this;
}
CUiScript& CUiScript::PopupMenu(UINT id) {
  return PopupMenu([id](const std::vector<CMenuItemSnapshot>&) { return id; });
}
CUiScript& CUiScript::PopupMenu(std::function<UINT(const std::vector<CMenuItemSnapshot>&)> choose) {
  m_answers.menus.push_back(std::move(choose));
  return *this;
}
CUiScript& CUiScript::OpenFile(std::vector<QString> paths) {
  m_answers.openFiles.push_back(std::move(paths));
  return *this;
}
CUiScript& CUiScript::SaveFile(std::optional<QString> path) {
  m_answers.saveFiles.push_back(std::move(path));
  return *this;
}
CUiScript& CUiScript::Color(std::optional<COLORREF> color) {
  m_answers.colors.push_back(color);
  return *this;
}
CUiScript& CUiScript::Folder(std::optional<QString> path) {
  m_answers.folders.push_back(std::move(path));
  return *this;
}
// Sums what is left in all seven lists; zero means no answer remains.
size_t CUiScript::Unused() const {
  const CAnswers& a = m_answers;
  return a.dialogs.size() + a.boxes.size() + a.menus.size() + a.openFiles.size() + a.saveFiles.size() +
         a.colors.size() + a.folders.size();
}

namespace detail {

CUiScript* Script() { return g_script; }

bool MayShowModal(const CUiRequest& request) {
  const QString platform = QGuiApplication::platformName();
  // These two Qt platforms show no windows, so a modal loop would wait forever; the request is
  // reported on stderr and refused instead.
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) return true;
  std::fprintf(stderr, "platform/ui: a %s (\"%s\") was cancelled: no person can answer it here\n",
               KindName(request.kind), qPrintable(request.caption.isEmpty() ? request.text : request.caption));
  return false;
}

}  // namespace detail
}  // namespace platform::ui
