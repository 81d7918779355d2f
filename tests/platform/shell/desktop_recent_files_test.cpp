// The desktop's recently-used list: what a GTK program reads back after the viewer added its
// files, what stays of other programs' entries, and lists that are left alone.
#include "platform/shell/desktop_recent_files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <optional>

#include "support/environment.h"

namespace {

using testing_support::MakeTempFolder;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A list as GTK writes it, with one file of another program.
const std::string kGtkList = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file://FOLDER/notes.txt" added="2026-12-01T08:00:00.000000Z" modified="2026-12-01T08:00:00.000000Z" visited="2026-12-01T08:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:groups>
          <bookmark:group>Editors</bookmark:group>
        </bookmark:groups>
        <bookmark:applications>
          <bookmark:application name="gedit" exec="&apos;gedit %u&apos;" modified="2026-12-01T08:00:00.000000Z" count="3"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";

// Replaces every occurrence. The search goes on behind the inserted text, so a replacement that
// contains the searched text is not replaced again. The searched text must not be empty, or the
// loop would never end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The list as GTK's recent-files manager reads it: one line per file, "uri mime app-count" for
// each application, sorted.
std::optional<std::string> ReadWithGtk() {
  const char* script = R"(
import gi, sys
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
lines = []
for item in Gtk.RecentManager.get_default().get_items():
    apps = " ".join("%s=%d" % (a, item.get_application_info(a)[1]) for a in sorted(item.get_applications()))
    lines.append("%s %s %s" % (item.get_uri(), item.get_mime_type(), apps))
print("\n".join(sorted(lines)))
)";
  // GTK runs in a process of its own, which inherits XDG_DATA_HOME from the fixture and so reads
  // the test's list.
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
  // A failed start, a run over 60 seconds and a script error all end here. The empty result equals
  // no expected text, so the caller's comparison fails too. ADD_FAILURE is used because FAIL
  // cannot leave a function that returns a value.
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    ADD_FAILURE() << python.readAllStandardError().toStdString();
    return {};
  }
  // Trimming removes the newline that print adds at the end.
  return python.readAllStandardOutput().trimmed().toStdString();
}

// Points XDG_DATA_HOME at a new folder for each test, so the user's own list is neither read nor
// changed. Both the code under test and the GTK process follow that variable.
class DesktopRecentFiles : public ::testing::Test {
 protected:
  DesktopRecentFiles() : m_data(MakeTempFolder("data")), m_files(MakeTempFolder("lessons")) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old;
    ::setenv("XDG_DATA_HOME", m_data.c_str(), 1);
  }
  // A variable that was unset comes back as empty, which the XDG base directory rules treat the
  // same as unset.
  ~DesktopRecentFiles() override { ::setenv("XDG_DATA_HOME", m_old.c_str(), 1); }

  // Writes the file as well as describing its use, replacing any earlier content under that name.
  CRecentFileUse Use(const std::string& name) {
    const std::string path = WriteFile(m_files + "/" + name, "a lesson");
    return CRecentFileUse{QString::fromStdString(path), QStringLiteral("application/x-kavratech-pagora"),
                          QStringLiteral("Pagora"), QStringLiteral("'/opt/pagora/bin/Pagora' %u"),
                          QDateTime::currentDateTimeUtc()};
  }
  std::string List() const { return m_data + "/recently-used.xbel"; }
  // Does no escaping, so callers pass the name already percent-encoded.
  std::string Uri(const std::string& name) const { return "file://" + m_files + "/" + name; }

  std::string m_data, m_files, m_old;
};

TEST_F(DesktopRecentFiles, AFileOpenedTwiceIsOneEntryOfThisProgramCountedTwice) {
  EXPECT_EQ(DesktopRecentFilesPath().toStdString(), List());
  EXPECT_TRUE(AddToDesktopRecentFiles(Use("fractions.pagora")));
  // The space and # must be escaped in the URI, as %20 and %23; a bare # would begin a fragment
  // and cut the name short.
  EXPECT_TRUE(AddToDesktopRecentFiles(Use("my lesson #2.pagora")));
  EXPECT_TRUE(AddToDesktopRecentFiles(Use("fractions.pagora")));
  EXPECT_EQ(ReadWithGtk(), Uri("fractions.pagora") + " application/x-kavratech-pagora Pagora=2\n" +
                               Uri("my%20lesson%20%232.pagora") + " application/x-kavratech-pagora Pagora=1");
}

TEST_F(DesktopRecentFiles, OtherProgramsEntriesStayAsTheyWere) {
  WriteFile(List(), Replaced(kGtkList, "FOLDER", m_files));
  WriteFile(m_files + "/notes.txt", "notes");
  EXPECT_TRUE(AddToDesktopRecentFiles(Use("fractions.pagora")));
  // The raw text is checked too, because the GTK script reports neither groups nor the date an
  // entry was added.
  const std::string written = ReadFile(List());
  EXPECT_NE(written.find("<bookmark:group>Editors</bookmark:group>"), std::string::npos) << written;
  EXPECT_NE(written.find(R"(added="2026-12-01T08:00:00.000000Z")"), std::string::npos) << written;
  EXPECT_EQ(ReadWithGtk(), Uri("fractions.pagora") + " application/x-kavratech-pagora Pagora=1\n" + Uri("notes.txt") +
                               " text/plain gedit=3");

  // The other program's file used by this one too: both programs are counted on it.
  CRecentFileUse notes = Use("notes.txt");
  notes.mimeType = QStringLiteral("text/plain");
  EXPECT_TRUE(AddToDesktopRecentFiles(notes));
  EXPECT_EQ(ReadWithGtk(), Uri("fractions.pagora") + " application/x-kavratech-pagora Pagora=1\n" + Uri("notes.txt") +
                               " text/plain Pagora=1 gedit=3");
}

TEST_F(DesktopRecentFiles, AListThatDoesNotReadIsLeftAlone) {
  const std::string cases[] = {
      "not a list at all",
      "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n  <bookmark href=\"file:///a\">",  // cut short
      "<?xml version=\"1.0\"?>\n<html><body/></html>\n",                                   // another root
      // Our prefix already taken by another namespace.
      "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\" xmlns:bookmark=\"urn:other\"/>\n",
  };
  // Refusal has two parts: the call returns false, and the file keeps its exact text instead of
  // being replaced by a new list.
  for (const std::string& text : cases) {
    WriteFile(List(), text);
    EXPECT_FALSE(AddToDesktopRecentFiles(Use("fractions.pagora"))) << text;
    EXPECT_EQ(ReadFile(List()), text);
  }
  CRecentFileUse relative = Use("fractions.pagora");
  // Differs from the accepted uses only in its path, which has no folder and so cannot form a full
  // file URI.
  relative.path = QStringLiteral("fractions.pagora");
  EXPECT_FALSE(AddRecentFileUse(QByteArray(), relative));
  // One byte over the limit is the smallest list that must be refused for its size.
  EXPECT_FALSE(AddRecentFileUse(QByteArray(kMaxRecentListBytes + 1, ' '), Use("fractions.pagora")));
}

}  // namespace
