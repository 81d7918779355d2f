// The text recognition family through the hub: a movie's session commands become the requests
// the program hears, and the answers become exact XML with every alternative or the first alone
// (and "length" 0 when there is none).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/flash/flash_hub_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// Tests both directions of text recognition with two movies registered under the same object and
// variable names. Commands sent by a movie pass through the hub to handlers connected on the host
// component, which record them as short lines. Calls on the host component go the other way and
// end as XML in the movie's variables, with the movie id deciding which of the two receives it.
class TextRecognitionTest : public FlashHubTest {
 protected:
  TextRecognitionTest() {
    // The base fixture is constructed first, so its hub and movies can already be used in this
    // constructor.
    host = Component<ITextRecognitionHostComponent>(flash::kTextRecognitionHostGuid);
    Movie(1).Register(QStringLiteral("RecognitionListener"), QStringLiteral("ink"), QStringLiteral("text"));
    Movie(2).Register(QStringLiteral("RecognitionListener"), QStringLiteral("ink"), QStringLiteral("text"));
  }
  void Send(int movie, const QString& xml) { Movie(movie).Command(QStringLiteral("ink"), xml); }

  ITextRecognitionHostComponent* host = nullptr;
};

TEST_F(TextRecognitionTest, SessionCommandsBecomeRequests) {
  Texts heard;
  // The handlers hold heard and log by reference and stay connected, so messages may be sent only
  // while this test body runs.
  const auto log = [&](std::string line) { heard.push_back(std::move(line)); };
  host->ConnectOpenSession([&](int id, int t) { log("open " + std::to_string(id) + " " + std::to_string(t)); });
  host->ConnectAddStroke([&](int id, int t, int n, const QString& points) {
    // The brackets show a missing point list as "[]". The count is passed on as the movie wrote it
    // and is not worked out from the points: "3x" with no points arrives as 3 and an empty list.
    log("stroke " + std::to_string(id) + " " + std::to_string(t) + " " + std::to_string(n) + " [" +
        points.toStdString() + "]");
  });
  host->ConnectGetText([&](int id, int t) { log("text " + std::to_string(id) + " " + std::to_string(t)); });
  host->ConnectGetTextOptions([&](int id, int t) { log("options " + std::to_string(id) + " " + std::to_string(t)); });
  host->ConnectStatelessRecognize([&](int id) { log("stateless " + std::to_string(id)); });
  // A missing timestamp and one without digits ("soon") both arrive as 0, and element names match
  // without case ("gettext"). An answer's name sent as a command, or XML left unclosed, raises no
  // request.
  struct Case {
    const char* xml;
    Texts heard;
  };
  const Case cases[] = {
      {"<OpenSession><timestamp>5</timestamp></OpenSession>", {"open 1 5"}},
      {"<AddStroke><timestamp>6</timestamp><stroke><numberofpoints>2</numberofpoints><points>1,2,3,4</points></stroke>"
       "</AddStroke>",
       {"stroke 1 6 2 [1,2,3,4]"}},
      {"<AddStroke><stroke><numberofpoints>3x</numberofpoints></stroke></AddStroke>", {"stroke 1 0 3 []"}},
      {"<gettext><timestamp>soon</timestamp></gettext>", {"text 1 0"}},
      {"<GetTextOptions><timestamp>7</timestamp></GetTextOptions>", {"options 1 7"}},
      {"<StatelessRecognize/>", {"stateless 1"}},
      {"<OnRecognizedText/>", {}},
      {"<GetText>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    heard.clear();
    // Only movie 1 sends, so each expected line has 1 as its first number.
    Send(1, QString::fromUtf8(c.xml));
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(TextRecognitionTest, AnswersCarryTheFirstReadingOrEveryAlternative) {
  const std::string path = "ink:text=";
  // Two readings tell the answers apart: the options answer lists both with length 2, the text
  // answer only the first with length 1. The first reading holds "<" and "&", which must come out
  // as "&lt;" and "&amp;".
  const std::vector<QString> two{QStringLiteral("a<b & c"), QStringLiteral("日本")};
  struct Case {
    const char* what;
    // Held as a function so that the answer is sent only after the loop has emptied both movies'
    // variables.
    std::function<void()> send;
    Texts set;
  };
  const Case cases[] = {
      {"options",
       [&] { host->OnRecognizedTextOptions(1, 19, 7, two); },
       {path + "<OnRecognizedTextOptions><id>19</id><timestamp>7</timestamp><results><length>2</length>"
               "<result>a&lt;b &amp; c</result><result>日本</result></results></OnRecognizedTextOptions>"}},
      {"text",
       [&] { host->OnRecognizedText(1, 19, 7, two); },
       {path + "<OnRecognizedText><id>19</id><timestamp>7</timestamp><results><length>1</length>"
               "<result>a&lt;b &amp; c</result></results></OnRecognizedText>"}},
      // No alternative: "length" 0 and no result, whichever answer.
      {"text of nothing",
       [&] { host->OnRecognizedText(1, 19, 8, {}); },
       {path + "<OnRecognizedText><id>19</id><timestamp>8</timestamp><results><length>0</length></results>"
               "</OnRecognizedText>"}},
      {"options of nothing",
       [&] { host->OnRecognizedTextOptions(1, 19, 8, {}); },
       {path + "<OnRecognizedTextOptions><id>19</id><timestamp>8</timestamp><results><length>0</length></results>"
               "</OnRecognizedTextOptions>"}},
      {"other movie", [&] { host->OnRecognizedText(3, 19, 1, two); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both movies are emptied, because the check on movie 2 must not see anything left from an
    // earlier case.
    for (int id : {1, 2}) Movie(id).variables.clear();
    // The first argument picks the movie and the second is written into the XML as its id, so 1
    // and 19 give an answer on movie 1 with id 19. Movie 3 has no listener, and its answer appears
    // on neither of the others.
    c.send();
    EXPECT_EQ(Movie(1).variables, c.set);
    EXPECT_TRUE(Movie(2).variables.empty());
  }
}

}  // namespace
