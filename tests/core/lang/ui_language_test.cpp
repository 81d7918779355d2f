#include "core/lang/ui_language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/lang/gui_lang.h"
#include "core/lang/lang_test_support.h"
#include "core/lang/language_settings.h"
#include "core/lang/resource_manager.h"
#include "core/settings/isolated_settings.h"
#include "core/settings/settings_store.h"
#include "core/win/window_layer_calls.h"
#include "support/child_process.h"
#include "support/environment.h"

namespace {

const QString kLanguageKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\Language");
const QString kInstallKey = QStringLiteral("Software\\KAVRA Technologies Inc.\\PGIViewer\\Install Information");

// The window layer as the language sees it: messages are numbered from 0xC000 by name, and a
// broadcast reaches the main window of this instance, whose handler is given.
class CFakeWindowLayer final {
 public:
  CWindowLayerCalls Calls() {
    CWindowLayerCalls calls;
    calls.registerWindowMessage = [this](const QString& name) {
      names.push_back(name);
      return 0xC000 + static_cast<UINT>(names.size()) - 1;
    };
    calls.broadcastMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) {
      broadcasts.emplace_back(message, wParam, lParam);
      if (mainWindow) mainWindow(message);
    };
    calls.setWindowRightToLeft = [this](HWND window, bool rightToLeft, bool scrollBarOnly) {
      mirrored.emplace_back(window, rightToLeft, scrollBarOnly);
    };
    return calls;
  }

  std::function<void(UINT)> mainWindow;
  std::vector<QString> names;
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> broadcasts;
  std::vector<std::tuple<HWND, bool, bool>> mirrored;
};

// An installation: the program in <install>/bin, French and Hebrew tables in <install>/bin/Languages.
class UILanguage : public ::testing::Test {
 protected:
  UILanguage() {
    SetProgramFolder(QString::fromStdString(m_install + "/bin"));
    lang_test::WriteTable(m_languages, "fr", u"\"Open\" = \"Ouvrir\";\n\"Untitled\" = \"Sans titre\";\n");
    lang_test::WriteTable(m_languages, "he", u"\"Open\" = \"\u05e4\u05ea\u05d7\";\n");
    lang_test::WriteTable(m_languages, "de", u"\"Open\" = \"\u00d6ffnen\";\n");
  }
  ~UILanguage() override {
    m_reset.reset();
    m_settings.reset();
    GetLanguageSettings().Reload();
  }
  static QString T(const char* english) { return GetResourceManager()->Translate(english); }

  std::optional<CIsolatedSettings> m_settings{std::in_place};
  std::optional<lang_test::CLanguageStateReset> m_reset{std::in_place};
  std::string m_install = testing_support::MakeTempFolder("install");
  std::string m_languages = m_install + "/bin/Languages";
};

TEST_F(UILanguage, TheLanguagesFolderOfTheInstallation) {
  const QString program = QString::fromStdString(m_install + "/bin");
  EXPECT_EQ(GetLanguagesFolder(), program + QStringLiteral("/Languages"));

  // The program named by the installation, its path stored with backslashes.
  const std::string other = testing_support::MakeTempFolder("other");
  QDir().mkpath(QString::fromStdString(other + "/Languages"));
  QString stored = QString::fromStdString(other + "/Pagora");
  SetSettingString(0, kInstallKey, QStringLiteral("PagoraExePath"), stored.replace(u'/', u'\\'));
  EXPECT_EQ(GetLanguagesFolder(), QString::fromStdString(other + "/Languages"));

  // A relative path would depend on the current folder: it is not taken.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(other)));
  SetSettingString(0, kInstallKey, QStringLiteral("PagoraExePath"), QStringLiteral("Pagora"));
  const QString fromRelative = GetLanguagesFolder();
  QDir::setCurrent(previous);
  EXPECT_EQ(fromRelative, program + QStringLiteral("/Languages"));

  // Without a folder beside the program: two folders above it.
  SetProgramFolder(QString::fromStdString(m_install + "/build/Debug"));
  EXPECT_EQ(GetLanguagesFolder(), QString::fromStdString(m_install + "/Languages"));
}

TEST_F(UILanguage, StartUp) {
  SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1036);
  GetLanguageSettings().Reload();
  EXPECT_EQ(GetGUILang()->GetLanguageCode(), QStringLiteral("en_CA"));
  StartUILanguage();
  EXPECT_EQ(GetGUILang(), &GetLanguageSettings());
  EXPECT_EQ(GetGUILang()->GetLanguageCode(), QStringLiteral("fr_FR"));
  EXPECT_EQ(GetResourceManager()->GetLanguageId(), 1036);
  EXPECT_EQ(T("Open"), QStringLiteral("Ouvrir"));
  EXPECT_EQ(T("Untitled"), QStringLiteral("Sans titre"));

  // Qt's own texts follow: its file dialog's buttons are French too.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Ouvrir"));

  // Loading the same language again changes nothing.
  IKavraResourceManager* translator = GetResourceManager();
  LoadUILanguage(1036);
  EXPECT_EQ(GetResourceManager(), translator);
}

TEST_F(UILanguage, AnnouncedChangeReloadsTheLanguageAndTheTables) {
  SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1036);
  GetLanguageSettings().Reload();
  StartUILanguage();
  ASSERT_EQ(T("Open"), QStringLiteral("Ouvrir"));

  CFakeWindowLayer layer;
  SetWindowLayerCalls(layer.Calls());
  CGUILangChangeWindowObserver view, sideBar, unplaced;
  view.SetObservedWindow(reinterpret_cast<HWND>(0x10));
  sideBar.SetObservedWindow(reinterpret_cast<HWND>(0x20));
  const std::vector<CGUILangChangeWindowObserver*> observers = {&view, nullptr, &sideBar, &unplaced};
  // The main window's handler: the language and the tables first, then the windows.
  layer.mainWindow = [&](UINT message) {
    ASSERT_EQ(layer.names.back(), QStringLiteral("ACTIVATEOTHERLANGUAGE"));
    ASSERT_EQ(message, 0xC000 + layer.names.size() - 1);
    ReloadUILanguage();
    NotifyGUILangChange(observers);
  };

  // Not announced: nothing is posted and the tables stay.
  GetLanguageSettings().SetLanguageId(1037, false);
  EXPECT_TRUE(layer.broadcasts.empty());
  EXPECT_EQ(T("Open"), QStringLiteral("Ouvrir"));

  GetLanguageSettings().SetLanguageId(1037, true);
  ASSERT_EQ(layer.broadcasts.size(), 1u);
  EXPECT_EQ(std::get<1>(layer.broadcasts[0]), 0u);
  EXPECT_EQ(std::get<2>(layer.broadcasts[0]), 0);
  EXPECT_EQ(GetResourceManager()->GetLanguageId(), 1037);
  EXPECT_EQ(T("Open"), QStringLiteral("\u05e4\u05ea\u05d7"));
  EXPECT_TRUE(IsGUILangRightToLeft());
  using Mirror = std::tuple<HWND, bool, bool>;
  EXPECT_EQ(layer.mirrored, (std::vector<Mirror>{Mirror{reinterpret_cast<HWND>(0x10), true, false},
                                                 Mirror{reinterpret_cast<HWND>(0x20), true, false}}));

  // A change of the recognition language is announced as well.
  layer.mirrored.clear();
  GetLanguageSettings().SetRecognitionLanguageId(1031, true);
  EXPECT_EQ(layer.broadcasts.size(), 2u);
  EXPECT_EQ(layer.mirrored.size(), 2u);
  GetLanguageSettings().SetUseBoardLanguage(false);
  EXPECT_EQ(layer.broadcasts.size(), 2u);
}

// Another instance of the program stores a new UI language.
PAGORA_TEST_CHILD(set_ui_language) {
  GetLanguageSettings().SetLanguageId(static_cast<LANGID>(std::stoi(arguments.at(0))), true);
  return GetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 0) == std::stoi(arguments.at(0)) ? 0 : 1;
}

TEST_F(UILanguage, ALanguageStoredByAnotherInstance) {
  SetSettingInt(1, kLanguageKey, QStringLiteral("LanguageID"), 1036);
  GetLanguageSettings().Reload();
  StartUILanguage();
  ASSERT_EQ(T("Open"), QStringLiteral("Ouvrir"));

  platform::CProcess child;
  ASSERT_TRUE(testing_support::StartChild(child, "set_ui_language", {"1031"}));
  ASSERT_EQ(child.Wait(INFINITE), WAIT_OBJECT_0);
  DWORD code = 1;
  ASSERT_TRUE(child.GetExitCode(&code));
  ASSERT_EQ(code, 0u);

  // Until the message arrives this instance keeps its language.
  EXPECT_EQ(T("Open"), QStringLiteral("Ouvrir"));
  ReloadUILanguage();
  EXPECT_EQ(GetGUILang()->GetLanguageId(), 1031);
  EXPECT_EQ(T("Open"), QStringLiteral("\u00d6ffnen"));
}

}  // namespace
