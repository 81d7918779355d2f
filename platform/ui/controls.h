// The controls the program uses, as windows of their Windows class names over Qt widgets:
// "BUTTON" (push, default, check, three-state, radio, group box, owner-drawn), "STATIC" (text,
// icon, bitmap, etched line, owner-drawn), "EDIT", "COMBOBOX" (simple, drop-down, drop-down list,
// sorted, item data, owner-drawn items), "LISTBOX" (sorted, multiple and extended selection,
// multi-column, owner-drawn items), "SysListView32" (report and list views, columns, image
// lists, sorting), "SysTreeView32", "msctls_progress32", "SysTabControl32", "SCROLLBAR",
// "RichEdit20W", and "tooltips_class32" (the tooltip window of CWnd::EnableToolTips). They answer
// the control messages below and report to their parent as WM_COMMAND (BN_, EN_, CBN_, LBN_) and
// WM_NOTIFY (NM_, LVN_, TVN_, TCN_). The MFC wrappers send those messages.
//
// Each control is one pair of files under platform/ui/controls/: its header (styles, messages,
// records, notifications, the MFC wrapper) and its implementation.
#pragma once

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/combo_box_ex.h"
#include "platform/ui/controls/common.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/progress.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/controls/tooltip.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/controls/web_view.h"
