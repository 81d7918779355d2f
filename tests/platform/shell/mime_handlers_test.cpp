// The desktop's program for a MIME type, found in its association files and desktop entries.
#include "platform/shell/mime_handlers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

#include "support/environment.h"

namespace {

using Files = std::vector<std::pair<const char*, const char*>>;

// The desktop's folders, all inside one temporary folder while a case runs.
class Desktop {
 public:
  // Keeps the old value of all five variables before the first one is overwritten, because the
  // destructor puts back what is kept here. The files are written last, under the new root, so a
  // path such as config/mimeapps.list lands where XDG_CONFIG_HOME now points.
  explicit Desktop(const Files& files) : m_root(testing_support::MakeTempFolder("desktop")) {
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"}) {
      // qgetenv gives a null array for a variable that is not set and an empty one for a variable
      // set to nothing; the destructor needs that difference.
      m_saved.emplace_back(name, qgetenv(name));
    }
    qputenv("XDG_CONFIG_HOME", (m_root + "/config").c_str());
    qputenv("XDG_CONFIG_DIRS", (m_root + "/etc").c_str());
    qputenv("XDG_DATA_HOME", (m_root + "/data").c_str());
    // Two data folders in one colon-separated list, so a case can put an entry in the first
    // (share) or the second (more).
    qputenv("XDG_DATA_DIRS", (m_root + "/share:" + m_root + "/more").c_str());
    // Also a list. Its first name, in lower case, is the prefix of etc/test-mimeapps.list in the
    // cases below.
    qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
    for (const auto& [path, text] : files) testing_support::WriteFile(m_root + '/' + path, text);
  }
  ~Desktop() {
    for (const auto& [name, value] : m_saved) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
  }

 private:
  std::string m_root;
  std::vector<std::pair<const char*, QByteArray>> m_saved;
};

// It has no MimeType line, so where a case expects true with this entry, the answer can come only
// from a list or a cache.
constexpr const char* kMailer = "[Desktop Entry]\nType=Application\nExec=mailer %u\n";
constexpr const char* kMailto = "x-scheme-handler/mailto";

TEST(MimeHandlers, FindTheProgramTheDesktopNames) {
  struct Case {
    const char* what;
    Files files;
    bool found;
  };
  // Most rows differ from a working one in a single point. A dash in an entry's name can stand for
  // a folder: org-mailer.desktop is found as org/mailer.desktop under share, though the list
  // naming it lies under data.
  const Case cases[] = {
      {"nothing installed", {}, false},
      {"the user's default",
       {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=mailer.desktop;\n"},
        {"share/applications/mailer.desktop", kMailer}},
       true},
      {"a default whose entry is missing",
       {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=gone.desktop\n"}},
       false},
      {"the desktop's own list, an added association",
       {{"etc/test-mimeapps.list", "[Added Associations]\nx-scheme-handler/mailto=mailer.desktop\n"},
        {"more/applications/mailer.desktop", kMailer}},
       true},
      {"the cache of a data folder",
       {{"share/applications/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/mailto=mailer.desktop;\n"},
        {"share/applications/mailer.desktop", kMailer}},
       true},
      {"an entry in a subfolder, named with a dash",
       {{"data/applications/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=org-mailer.desktop\n"},
        {"share/applications/org/mailer.desktop", kMailer}},
       true},
      {"another type only",
       {{"config/mimeapps.list", "[Default Applications]\ntext/plain=mailer.desktop\n"},
        {"share/applications/mailer.desktop", kMailer}},
       false},
      {"an association the same list removes",
       {{"config/mimeapps.list",
         "[Added Associations]\nx-scheme-handler/mailto=mailer.desktop\n[Removed Associations]\n"
         "x-scheme-handler/mailto=mailer.desktop\n"},
        {"share/applications/mailer.desktop", "[Desktop Entry]\nExec=mailer\n"}},
       false},
      {"the user's hidden copy of the entry",
       {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=mailer.desktop\n"},
        {"data/applications/mailer.desktop", "[Desktop Entry]\nHidden=true\n"},
        {"share/applications/mailer.desktop", kMailer}},
       false},
      {"no list, an entry declaring the type",
       {{"more/applications/mailer.desktop",
         "[Desktop Entry]\nExec=mailer %u\nMimeType=text/html;x-scheme-handler/mailto;\n"}},
       true},
      {"a declaring entry outside its own group",
       {{"more/applications/mailer.desktop",
         "[Desktop Entry]\nExec=mailer\n[Desktop Action x]\nMimeType=x-scheme-handler/mailto;\n"}},
       false},
      {"a list naming a path",
       {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=../x.desktop\n"}},
       false},
  };
  for (const Case& c : cases) {
    // Made anew for each row and destroyed at the end of the round, so no files or variables carry
    // over to the next.
    Desktop desktop(c.files);
    EXPECT_EQ(platform::DesktopHasHandlerFor(QString::fromLatin1(kMailto)), c.found) << c.what;
  }
  // Asked with the real environment back in place: a null type has no handler, whatever the
  // machine has installed.
  EXPECT_FALSE(platform::DesktopHasHandlerFor(QString()));
}

}  // namespace
