// A recognizer collection for tests: recognizers with given languages and names, whose contexts
// answer fixed alternates and count the strokes they were given.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/win/ink_recognizers.h"

namespace recognition_test {

// Turns plain specs into a chain of fake COM objects: the installed factory makes a collection,
// which hands out recognizers, which make contexts, whose recognition yields a result and its
// alternates. The log is passed down the chain by shared pointer, so a test can read it after
// those objects are gone. Strokes have to be put into a context before Recognize, which copies
// their packets into the log. Alternates come from the spec alone and do not depend on the ink.
struct FakeRecognizerSpec {
  std::vector<LANGID> languages;
  bool named = true;
  bool makesContext = true;
  std::vector<QString> alternates = {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
};

// What the contexts saw, shared with the test.
struct FakeInkLog {
  int contextsMade = 0;
  // The position of the spec in the list given to the collection; -1 until a context has been
  // made.
  int lastRecognizer = -1;
  QString factoid;
  std::vector<std::vector<LONG>> strokes;  // of the last recognition
  LONG lastMaxAlternates = 0;
};

class CFakeResult final : public CUnknownImpl<IInkRecognitionResult> {
 public:
  CFakeResult(std::vector<QString> texts, std::shared_ptr<FakeInkLog> log) : m_texts(std::move(texts)), m_log(log) {}
  // Defined further down, because it creates a CFakeAlternates and needs that class complete.
  HRESULT AlternatesFromSelection(LONG, LONG, LONG maxAlternates, IInkRecognitionAlternates** alternates) override;

 private:
  std::vector<QString> m_texts;
  std::shared_ptr<FakeInkLog> m_log;
};

// Plays both the list and a single entry. Item wraps one text in a new object of the same class,
// and get_String answers the first text, so Item(1) of first, second, third gives an object that
// reads second.
class CFakeAlternates final : public CUnknownImpl<IInkRecognitionAlternates, IInkRecognitionAlternate> {
 public:
  explicit CFakeAlternates(std::vector<QString> texts) : m_texts(std::move(texts)) {}
  HRESULT get_Count(LONG* count) override {
    *count = static_cast<LONG>(m_texts.size());
    return S_OK;
  }
  HRESULT Item(LONG index, IInkRecognitionAlternate** alternate) override {
    // The index is not checked; callers must stay below get_Count.
    auto* one = new CFakeAlternates({m_texts[static_cast<size_t>(index)]});
    *alternate = one;
    return S_OK;
  }
  HRESULT get_String(QString* text) override {
    *text = m_texts.front();
    return S_OK;
  }

 private:
  std::vector<QString> m_texts;
};

// The fake answers every alternate it has, whatever it is asked for: the recognizer must cut.
inline HRESULT CFakeResult::AlternatesFromSelection(LONG, LONG, LONG maxAlternates,
                                                    IInkRecognitionAlternates** alternates) {
  // Records the limit that was asked for, so a test can check it although the answer does not
  // follow it.
  m_log->lastMaxAlternates = maxAlternates;
  *alternates = new CFakeAlternates(m_texts);
  return S_OK;
}

class CFakeContext final : public CUnknownImpl<IInkRecognizerContext> {
 public:
  CFakeContext(std::vector<QString> alternates, std::shared_ptr<FakeInkLog> log)
      : m_alternates(std::move(alternates)), m_log(std::move(log)) {}
  HRESULT putref_Strokes(IInkStrokes* strokes) override {
    // The smart pointer keeps the strokes alive until they are replaced or the context ends.
    m_strokes = strokes;
    return S_OK;
  }
  HRESULT put_Factoid(const QString& factoid) override {
    m_log->factoid = factoid;
    return S_OK;
  }
  HRESULT Recognize(LONG*, IInkRecognitionResult** result) override {
    // Emptied first, so that strokes of an earlier recognition do not add to this one.
    m_log->strokes.clear();
    LONG count = 0;
    // With no strokes set the count stays 0, and the recognition still succeeds with the fixed
    // alternates.
    if (m_strokes) m_strokes->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      CComPtr<IInkStrokeDisp> stroke;
      m_strokes->Item(i, &stroke);
      // Adds an empty packet list to the log and lets the stroke fill it in place, one list for
      // each stroke in order.
      stroke->GetPacketData(&m_log->strokes.emplace_back());
    }
    *result = new CFakeResult(m_alternates, m_log);
    return S_OK;
  }

 private:
  std::vector<QString> m_alternates;
  std::shared_ptr<FakeInkLog> m_log;
  CComPtr<IInkStrokes> m_strokes;
};

class CFakeRecognizer final : public CUnknownImpl<IInkRecognizer> {
 public:
  CFakeRecognizer(FakeRecognizerSpec spec, int index, std::shared_ptr<FakeInkLog> log)
      : m_spec(std::move(spec)), m_index(index), m_log(std::move(log)) {}
  HRESULT get_Name(QString* name) override {
    // Lets a test see how a recognizer is treated whose name cannot be read; the output is left
    // untouched.
    if (!m_spec.named) return E_FAIL;
    *name = QStringLiteral("fake");
    return S_OK;
  }
  HRESULT get_Languages(std::vector<LANGID>* languages) override {
    *languages = m_spec.languages;
    return S_OK;
  }
  HRESULT CreateRecognizerContext(IInkRecognizerContext** context) override {
    // Refused before the log is touched, so a failed attempt does not count in contextsMade.
    if (!m_spec.makesContext) return E_FAIL;
    ++m_log->contextsMade;
    m_log->lastRecognizer = m_index;
    *context = new CFakeContext(m_spec.alternates, m_log);
    return S_OK;
  }

 private:
  FakeRecognizerSpec m_spec;
  int m_index;
  std::shared_ptr<FakeInkLog> m_log;
};

class CFakeRecognizers final : public CUnknownImpl<IInkRecognizers> {
 public:
  CFakeRecognizers(const std::vector<FakeRecognizerSpec>& specs, std::shared_ptr<FakeInkLog> log) {
    // Attach takes over the reference the new object starts with, and the loop position becomes
    // the number reported in lastRecognizer.
    for (size_t i = 0; i < specs.size(); ++i)
      m_recognizers.emplace_back().Attach(new CFakeRecognizer(specs[i], static_cast<int>(i), log));
  }
  HRESULT get_Count(LONG* count) override {
    *count = static_cast<LONG>(m_recognizers.size());
    return S_OK;
  }
  HRESULT Item(LONG index, IInkRecognizer** recognizer) override {
    // CopyTo adds a reference for the caller, so the collection keeps its own. The index must be
    // below get_Count.
    return m_recognizers[static_cast<size_t>(index)].CopyTo(recognizer);
  }

 private:
  std::vector<CComPtr<IInkRecognizer>> m_recognizers;
};

// Specs of recognizers with these language lists and the other settings as they are.
inline std::vector<FakeRecognizerSpec> WithLanguages(std::initializer_list<std::vector<LANGID>> lists) {
  std::vector<FakeRecognizerSpec> specs;
  for (const auto& languages : lists) specs.push_back({languages});
  return specs;
}

// Installs a fake collection (or, with `missing`, none) for the life of the object.
class CFakeInkRecognizersInstalled {
 public:
  explicit CFakeInkRecognizersInstalled(std::vector<FakeRecognizerSpec> specs, bool missing = false)
      : m_log(std::make_shared<FakeInkLog>()) {
    // The lambda holds its own copies of the specs and of the log pointer: each call builds a new
    // collection, but all of them write to the same log.
    platform::SetInkRecognizersFactory([specs, missing, log = m_log]() -> IInkRecognizers* {
      return missing ? nullptr : new CFakeRecognizers(specs, log);
    });
  }
  // Sets an empty factory, not the one that was there before, so two of these objects must not
  // overlap: the first to end would remove the factory of the other.
  ~CFakeInkRecognizersInstalled() { platform::SetInkRecognizersFactory({}); }
  FakeInkLog& Log() { return *m_log; }

 private:
  std::shared_ptr<FakeInkLog> m_log;
};

}  // namespace recognition_test
