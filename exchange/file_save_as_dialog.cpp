// The Save As dialog's filters and its extension sync.
#include "exchange/file_save_as_dialog.h"

#include "platform/win/text.h"

namespace {

// The three formats, filter index 1, 2, 3.
constexpr const char16_t* kFormats[] = {u"KAVRA Pagora 9.5 (*.pagora)|*.pagora", u"KAVRA Pagora 9.0/9.1 (*.vqk)|*.vqk",
                                        u"KAVRA Pagora 8.0 (*.vqk)|*.vqk"};

}  // namespace

// Each format already reads "label|pattern", so joining them with bars makes labels and patterns
// alternate, and the closing double bar ends the list. Their order fixes the filter index that
// OnTypeChange tests.
QString CFileSaveAsDialog::FilterList() {
  return QStringLiteral("%1|%2|%3||")
      .arg(QString::fromUtf16(kFormats[0]), QString::fromUtf16(kFormats[1]), QString::fromUtf16(kFormats[2]));
}

CFileSaveAsDialog::CFileSaveAsDialog(const QString& initialFileName, CWnd* parent)
    : CKAVRAFileDialog(FALSE, u"pagora", platform::WStr(initialFileName), kSaveAsFlags, platform::WStr(FilterList()),
                       parent, OpenFileNameSize()) {}

// Whatever follows the last dot counts as the extension: with filter 1, "plan.v2.vqk" becomes
// "plan.v2.pagora".
void CFileSaveAsDialog::OnTypeChange() {
  const QString name = GetTypedFileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return;
  SetControlText(kFileNameBox,
                 name.left(dot) + (m_ofn.nFilterIndex == 1 ? QStringLiteral(".pagora") : QStringLiteral(".vqk")));
}
