// The drag-and-drop family through the hub: a movie's drags and accepted types become the
// requests the page hears, the page's drop notifications become the exact XML set on subscribed
// movies, and a drop's data stands in the message as XML only when it is XML.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/flash/flash_hub_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// Both movies register under the same object name and variable, so a message that reaches the
// wrong movie would look just like a right one; only the movie id tells them apart. The three
// slots flatten what the host raises into text lines, which lets a case compare kind, movie id and
// values in one list.
class DragAndDropTest : public FlashHubTest {
 protected:
  DragAndDropTest() {
    host = Component<IDragAndDropHostComponent>(flash::kDragAndDropHostGuid);
    Movie(1).Register(QStringLiteral("DragDropListener"), QStringLiteral("dnd"), QStringLiteral("drop"));
    Movie(2).Register(QStringLiteral("DragDropListener"), QStringLiteral("dnd"), QStringLiteral("drop"));
    host->ConnectDoDragDrop([this](int id, const QString& data, const QString& type) {
      requests.push_back("drag " + std::to_string(id) + " " + type.toStdString() + " [" + data.toStdString() + "]");
    });
    // The edges are written left, top, right, bottom, the order a RECT holds them in, so a swapped
    // pair shows up in the compared text.
    host->ConnectDoDragScreenCapture([this](int id, const RECT& a) {
      requests.push_back("capture " + std::to_string(id) + " " + std::to_string(a.left) + "," + std::to_string(a.top) +
                         "," + std::to_string(a.right) + "," + std::to_string(a.bottom));
    });
    host->ConnectSupportedType([this](int id, const QString& types) {
      requests.push_back("types " + std::to_string(id) + " " + types.toStdString());
    });
  }
  // The name goes out exactly as the caller spells it, which lets a test subscribe in a different
  // case from the one the XML later carries.
  void Subscribe(int movie, const char* name) {
    Movie(movie).Command(QStringLiteral("dnd"), QStringLiteral("<OnSubscribe>%1</OnSubscribe>").arg(name));
  }

  IDragAndDropHostComponent* host = nullptr;
  Texts requests;
};

TEST_F(DragAndDropTest, MovieCommandsBecomeDragsAndAcceptedTypes) {
  struct Case {
    const char* xml;
    Texts heard;
  };
  // Element names match in any case and the order of the children is free. A drag without its
  // dataType raises nothing, while an empty SupportedType still raises a request with empty text.
  // For a capture, "20px" reads as 20, "x" as 0 and a missing edge as 0, but without a capturearea
  // element there is no request. Unknown commands and XML that does not parse are dropped
  // silently.
  const Case cases[] = {
      {"<doDragDrop><data>C:\\x &amp; 日本.png</data><dataType>file</dataType></doDragDrop>",
       {"drag 1 file [C:\\x & 日本.png]"}},
      {"<DODRAGDROP><dataType>svg</dataType><data>&lt;svg/&gt;</data></DODRAGDROP>", {"drag 1 svg [<svg/>]"}},
      {"<doDragDrop><data>text only</data></doDragDrop>", {}},
      {"<doDragScreenCapture><capturearea left=\"10\" top=\"20px\" right=\"x\" bottom=\"-40\"/></doDragScreenCapture>",
       {"capture 1 10,20,0,-40"}},
      {"<doDragScreenCapture><capturearea left=\"5\"/></doDragScreenCapture>", {"capture 1 5,0,0,0"}},
      {"<doDragScreenCapture/>", {}},
      {"<SupportedType>text,file</SupportedType>", {"types 1 text,file"}},
      {"<SupportedType/>", {"types 1 "}},
      {"<dragDropDrop><data>x</data></dragDropDrop>", {}},
      {"<doDragDrop>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // The list is cleared for each case, since several cases expect an empty one and would
    // otherwise see the drag before them.
    requests.clear();
    // The object was registered as "dnd" and is addressed here as "DnD", so every case that is
    // heard also shows that object names match in any case.
    Movie(1).Command(QStringLiteral("DnD"), QString::fromUtf8(c.xml));
    EXPECT_EQ(requests, c.heard);
  }
}

TEST_F(DragAndDropTest, DropNotificationsReachSubscribedMoviesAsExactXml) {
  // The upper-case name must still subscribe to the message written as dragDropOver. The doubled
  // dragDropEnter must not double the delivery: the enter case below expects exactly one set.
  Subscribe(1, "DRAGDROPOVER");
  Subscribe(1, "dragDropEnter");
  Subscribe(1, "dragDropEnter");
  Subscribe(1, "dragDropLeave");
  Subscribe(1, "dragDropDrop");
  Subscribe(1, "doDragDrop");
  struct Case {
    const char* what;
    std::function<void()> send;
    Texts set;
  };
  // The recorded sets start with the object name and variable given at registration, "dnd" and
  // "drop", followed by the whole message.
  const std::string path = "dnd:drop=";
  // Enter is message 25, leave 26, drop 27 and over 28. A drop's data is embedded as XML only if
  // the whole text is one element: a leading declaration, text after the element or a null
  // character turns all of it into escaped text. In the null case the part before the null, <a/>,
  // would pass by itself, so the check must not stop there; the null itself is missing from the
  // message. Enter's data "<a>" arrives escaped.
  const Case cases[] = {
      {"enter",
       [&] { host->DragDropEnter(1, QStringLiteral("<a>"), QStringLiteral("file")); },
       {path + "<dragDropEnter><id>25</id><data>&lt;a&gt;</data><dataType>file</dataType></dragDropEnter>"}},
      {"over",
       [&] { host->DragDropOver(1, 12, -3); },
       {path + "<dragDropOver><id>28</id><x>12</x><y>-3</y></dragDropOver>"}},
      {"leave", [&] { host->DragDropLeave(1); }, {path + "<dragDropLeave><id>26</id></dragDropLeave>"}},
      // The program's item description stays XML; anything else is escaped text.
      {"drop xml",
       [&] { host->DragDropDrop(1, QStringLiteral("<dnddata><path>ü.png</path></dnddata>"), QStringLiteral("image")); },
       {path + "<dragDropDrop><id>27</id><data><dnddata><path>ü.png</path></dnddata></data>"
               "<dataType>image</dataType></dragDropDrop>"}},
      {"drop text",
       [&] { host->DragDropDrop(1, QStringLiteral("a < b </data>"), QStringLiteral("text")); },
       {path + "<dragDropDrop><id>27</id><data>a &lt; b &lt;/data&gt;</data><dataType>text</dataType></dragDropDrop>"}},
      {"drop declaration",
       [&] { host->DragDropDrop(1, QStringLiteral("<?xml version=\"1.0\"?><a/>"), QStringLiteral("other")); },
       {path + "<dragDropDrop><id>27</id><data>&lt;?xml version=&quot;1.0&quot;?&gt;&lt;a/&gt;</data>"
               "<dataType>other</dataType></dragDropDrop>"}},
      {"null inside",
       [&] { host->DragDropDrop(1, QStringLiteral("<a/>") + QChar(0) + QStringLiteral("<b"), QStringLiteral("x")); },
       {path + "<dragDropDrop><id>27</id><data>&lt;a/&gt;&lt;b</data><dataType>x</dataType></dragDropDrop>"}},
      {"an element with more after it",
       [&] { host->DragDropDrop(1, QStringLiteral("<a/>late</b>"), QStringLiteral("x")); },
       {path + "<dragDropDrop><id>27</id><data>&lt;a/&gt;late&lt;/b&gt;</data><dataType>x</dataType></dragDropDrop>"}},
      {"unsubscribed movie", [&] { host->DragDropLeave(2); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both movies are emptied before each send, so a set left from an earlier case can neither
    // satisfy nor spoil the next one.
    for (int id : {1, 2}) Movie(id).variables.clear();
    c.send();
    EXPECT_EQ(Movie(1).variables, c.set);
    // Movie 2 is registered but never subscribes, so registration alone must not bring it a
    // notification, not even the leave addressed to it in the last case.
    EXPECT_TRUE(Movie(2).variables.empty());
  }
  // One unsubscription ends the subscription however often it was asked for.
  Movie(1).Command(QStringLiteral("dnd"), QStringLiteral("<OnUnsubscribe>dragdropenter</OnUnsubscribe>"));
  // This subscription was made as DRAGDROPOVER, so the unsubscription has to find it despite the
  // different spelling.
  Movie(1).Command(QStringLiteral("dnd"), QStringLiteral("<OnUnsubscribe>dragDropOver</OnUnsubscribe>"));
  Movie(1).variables.clear();
  // Enter and over are sent again after their unsubscriptions; leave is the control that shows the
  // movie still hears what it kept.
  host->DragDropEnter(1, QString(), QStringLiteral("text"));
  host->DragDropOver(1, 1, 1);
  host->DragDropLeave(1);
  EXPECT_EQ(Movie(1).variables, (Texts{path + "<dragDropLeave><id>26</id></dragDropLeave>"}));
  // The last statistic is still the unsubscription although three notifications followed it, so
  // delivering or withholding a notification logs nothing here.
  EXPECT_EQ(stats.events.back(), "15,iss,1,U,dragDropOver");
}

}  // namespace
