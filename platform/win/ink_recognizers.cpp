// The tablet ink recognizers over zinnia (see ink_recognizers.h).
#include "platform/win/ink_recognizers.h"

#include <zinnia.h>

#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/com/com_ptr.h"

namespace {

// ---- ink: strokes that keep their packets ------------------------------------------------------

class CInkStroke final : public CUnknownImpl<IInkStrokeDisp> {
 public:
  explicit CInkStroke(std::vector<LONG> packets) : m_packets(std::move(packets)) {}
  HRESULT GetPacketData(std::vector<LONG>* packets) override {
    if (!packets) return E_POINTER;
    *packets = m_packets;
    return S_OK;
  }

 private:
  std::vector<LONG> m_packets;
};

// A collection interface over a list of counted references: its get_Count and Item.
template <class Interface, class Element>
class CListOf : public CUnknownImpl<Interface> {
 public:
  HRESULT get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(m_items.size());
    return S_OK;
  }
  // The caller gets its own reference, so the element outlives its removal from the list or the
  // end of the list itself.
  HRESULT Item(LONG index, Element** item) override {
    if (!item) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return E_INVALIDARG;
    return m_items[static_cast<size_t>(index)].CopyTo(item);
  }

 protected:
  std::vector<CComPtr<Element>> m_items;
};

// Strokes keep the order in which they were added, and that order becomes the stroke numbering in
// MakeCharacter. Nothing checks for duplicates: a stroke added twice is recognised as two strokes.
class CInkStrokes final : public CListOf<IInkStrokes, IInkStrokeDisp> {
 public:
  HRESULT Add(IInkStrokeDisp* stroke) override {
    if (!stroke) return E_INVALIDARG;
    m_items.emplace_back(stroke);
    return S_OK;
  }
};

// Makes strokes and collections but keeps no reference to them. Clearing the ink therefore leaves
// strokes that a collection still holds intact, and a new stroke reaches a recognizer only after
// the caller adds it to a collection.
class CInkDisp final : public CUnknownImpl<IInkDisp> {
 public:
  HRESULT DeleteStrokes(IInkStrokes* strokes) override {
    if (strokes) return E_NOTIMPL;  // only the whole ink is ever cleared
    m_strokeCount = 0;
    return S_OK;
  }
  HRESULT CreateStrokes(IInkStrokes** strokes) override {
    if (!strokes) return E_POINTER;
    *strokes = new CInkStrokes;
    return S_OK;
  }
  HRESULT CreateStroke(const std::vector<LONG>& packets, const std::vector<GUID>& description,
                       IInkStrokeDisp** stroke) override {
    if (!stroke) return E_POINTER;
    *stroke = nullptr;
    // Packets are bare x, y pairs, so a description of further properties is refused, as is an odd
    // count: {10, 20, 30, 40} is a stroke of two points, {10, 20, 30} is an error. A stroke made
    // here has at least one point, which MakeCharacter's bounding box relies on.
    if (!description.empty() || packets.size() % 2 != 0 || packets.empty()) return E_INVALIDARG;
    *stroke = new CInkStroke(packets);
    ++m_strokeCount;
    return S_OK;
  }

 private:
  size_t m_strokeCount = 0;
};

// ---- zinnia ------------------------------------------------------------------------------------

// The side of the square a character's ink is fitted into before it is classified.
constexpr int kCharacterBox = 300;

class CAlternate final : public CUnknownImpl<IInkRecognitionAlternate> {
 public:
  explicit CAlternate(QString text) : m_text(std::move(text)) {}
  HRESULT get_String(QString* text) override {
    if (!text) return E_POINTER;
    *text = m_text;
    return S_OK;
  }

 private:
  QString m_text;
};

class CAlternates final : public CUnknownImpl<IInkRecognitionAlternates> {
 public:
  explicit CAlternates(std::vector<QString> texts) : m_texts(std::move(texts)) {}
  HRESULT get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(m_texts.size());
    return S_OK;
  }
  // Each call wraps the text in a new object, so asking twice for one index gives two separate
  // alternates.
  HRESULT Item(LONG index, IInkRecognitionAlternate** alternate) override {
    if (!alternate) return E_POINTER;
    if (index < 0 || static_cast<size_t>(index) >= m_texts.size()) return E_INVALIDARG;
    *alternate = new CAlternate(m_texts[static_cast<size_t>(index)]);
    return S_OK;
  }

 private:
  std::vector<QString> m_texts;
};

// Holds the candidate texts in the order the classifier gave them. The ink is taken as one
// character, so the only selection accepted is the whole of it, start 0 and length -1.
class CResult final : public CUnknownImpl<IInkRecognitionResult> {
 public:
  explicit CResult(std::vector<QString> texts) : m_texts(std::move(texts)) {}
  HRESULT AlternatesFromSelection(LONG start, LONG length, LONG maxAlternates,
                                  IInkRecognitionAlternates** alternates) override {
    if (!alternates) return E_POINTER;
    if (start != 0 || length != -1 || maxAlternates < 1) return E_INVALIDARG;
    // Takes the first texts up to the limit: of ten candidates a limit of 3 gives the first three,
    // and a limit of 50 gives the ten.
    std::vector<QString> texts(m_texts.begin(),
                               m_texts.begin() + std::min<size_t>(m_texts.size(), static_cast<size_t>(maxAlternates)));
    *alternates = new CAlternates(std::move(texts));
    return S_OK;
  }

 private:
  std::vector<QString> m_texts;
};

// Lets smart pointers own the three kinds of zinnia handle; the overload for the handle's type
// picks the matching destroy call.
struct ZinniaDeleter {
  void operator()(zinnia_recognizer_t* r) const { zinnia_recognizer_destroy(r); }
  void operator()(zinnia_character_t* c) const { zinnia_character_destroy(c); }
  void operator()(zinnia_result_t* r) const { zinnia_result_destroy(r); }
};

// One character from all strokes: their bounding box is centred in the classifier's square.
std::unique_ptr<zinnia_character_t, ZinniaDeleter> MakeCharacter(const std::vector<std::vector<LONG>>& strokes) {
  // The limits start inverted so that the first point sets all four. Without a point they would
  // stay inverted, so the caller must pass at least one.
  double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
  for (const auto& packets : strokes)
    for (size_t i = 0; i + 1 < packets.size(); i += 2) {
      minX = std::min<double>(minX, packets[i]);
      maxX = std::max<double>(maxX, packets[i]);
      minY = std::min<double>(minY, packets[i + 1]);
      maxY = std::max<double>(maxY, packets[i + 1]);
    }
  // The longer side decides the scale, which keeps the proportions. The floor of 1.0 avoids a
  // division by zero for a single dot.
  const double side = std::max({maxX - minX, maxY - minY, 1.0});
  const double margin = kCharacterBox * 0.1, scale = (kCharacterBox - 2 * margin) / side;
  // The shorter direction gets half of the unused room on either side. Ink 100 wide and 50 high
  // has side 100 and scale 2.4: offsetX is 30 and x runs to 270, while offsetY is 30 + 50 * 2.4 /
  // 2 = 90 and y runs from 90 to 210.
  const double offsetX = margin + (side - (maxX - minX)) * scale / 2,
               offsetY = margin + (side - (maxY - minY)) * scale / 2;
  std::unique_ptr<zinnia_character_t, ZinniaDeleter> character(zinnia_character_new());
  zinnia_character_set_width(character.get(), kCharacterBox);
  zinnia_character_set_height(character.get(), kCharacterBox);
  // The stroke's index serves as its id, which tells zinnia which points belong together.
  for (size_t id = 0; id < strokes.size(); ++id)
    for (size_t i = 0; i + 1 < strokes[id].size(); i += 2)
      zinnia_character_add(character.get(), id, static_cast<int>(offsetX + (strokes[id][i] - minX) * scale),
                           static_cast<int>(offsetY + (strokes[id][i + 1] - minY) * scale));
  return character;
}

// Classifies the strokes of a collection with a loaded model. It shares ownership of the model, so
// it keeps working after the recognizer that made it is released.
class CZinniaContext final : public CUnknownImpl<IInkRecognizerContext> {
 public:
  explicit CZinniaContext(std::shared_ptr<zinnia_recognizer_t> model) : m_model(std::move(model)) {}
  HRESULT putref_Strokes(IInkStrokes* strokes) override {
    // Keeps the collection itself, not a copy of its strokes: strokes added afterwards are seen by
    // the next Recognize.
    m_strokes = strokes;
    return S_OK;
  }
  HRESULT put_Factoid(const QString& factoid) override {
    m_factoid = factoid;
    return S_OK;
  }
  // Copies the packets out of the collection, fits them into one character and classifies that. No
  // collection, an empty one, or no answer from zinnia all give S_OK with a result of no
  // alternates, so callers must check the count. If a stroke can't be fetched, the result stays
  // null.
  HRESULT Recognize(LONG* status, IInkRecognitionResult** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (status) *status = 0;
    std::vector<std::vector<LONG>> strokes;
    LONG count = 0;
    if (m_strokes) m_strokes->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      CComPtr<IInkStrokeDisp> stroke;
      if (FAILED(m_strokes->Item(i, &stroke))) return E_FAIL;
      // The packets are written straight into the new last element of the list.
      stroke->GetPacketData(&strokes.emplace_back());
    }
    std::vector<QString> texts;
    if (!strokes.empty()) {
      auto character = MakeCharacter(strokes);
      std::unique_ptr<zinnia_result_t, ZinniaDeleter> found(
          zinnia_recognizer_classify(m_model.get(), character.get(), kBest));
      for (size_t i = 0; found && i < zinnia_result_size(found.get()); ++i)
        texts.push_back(QString::fromUtf8(zinnia_result_value(found.get(), i)));
    }
    *result = new CResult(std::move(texts));
    return S_OK;
  }

 private:
  // The most candidates asked of zinnia, and so the upper limit of what AlternatesFromSelection
  // can return.
  static constexpr size_t kBest = 10;
  std::shared_ptr<zinnia_recognizer_t> m_model;
  CComPtr<IInkStrokes> m_strokes;
  QString m_factoid;
};

// Stands for one model file and one language. The file is opened only when a context is asked for,
// so listing recognizers stays cheap, and the contexts share the loaded model.
class CZinniaRecognizer final : public CUnknownImpl<IInkRecognizer> {
 public:
  CZinniaRecognizer(QString name, LANGID language, std::string modelPath)
      : m_name(std::move(name)), m_language(language), m_modelPath(std::move(modelPath)) {}
  HRESULT get_Name(QString* name) override {
    if (!name) return E_POINTER;
    *name = m_name;
    return S_OK;
  }
  HRESULT get_Languages(std::vector<LANGID>* languages) override {
    if (!languages) return E_POINTER;
    *languages = {m_language};
    return S_OK;
  }
  HRESULT CreateRecognizerContext(IInkRecognizerContext** context) override {
    if (!context) return E_POINTER;
    *context = nullptr;
    std::shared_ptr<zinnia_recognizer_t> model = Model();
    // A model file that exists but can't be opened shows up here, not when the collection is
    // built.
    if (!model) return E_FAIL;
    *context = new CZinniaContext(std::move(model));
    return S_OK;
  }

 private:
  // The model is read once, when the first context is made.
  std::shared_ptr<zinnia_recognizer_t> Model() {
    if (!m_model) {
      std::shared_ptr<zinnia_recognizer_t> model(zinnia_recognizer_new(), ZinniaDeleter());
      // The member is set only after a successful open, so a failed load is tried again for the
      // next context.
      if (model && zinnia_recognizer_open(model.get(), m_modelPath.c_str())) m_model = std::move(model);
    }
    return m_model;
  }

  QString m_name;
  LANGID m_language;
  std::string m_modelPath;
  std::shared_ptr<zinnia_recognizer_t> m_model;
};

// Looks for the model files each time a collection is made, so one made after a model is installed
// includes it. With no model present the collection is empty, not an error.
class CZinniaRecognizers final : public CListOf<IInkRecognizers, IInkRecognizer> {
 public:
  CZinniaRecognizers() {
    struct Model {
      const char* name;
      LANGID language;
      const char* file;
    };
    static const Model kModels[] = {
        {"Japanese Handwriting Recognizer", 1041, "handwriting-ja.model"},
        {"Simplified Chinese Handwriting Recognizer", 2052, "handwriting-zh_CN.model"},
    };
    for (const Model& model : kModels) {
      const std::string path = std::string(kModelFolder) + model.file;
      if (QFileInfo::exists(QString::fromStdString(path)))
        m_items.emplace_back().Attach(new CZinniaRecognizer(QString::fromUtf8(model.name), model.language, path));
    }
  }

 private:
  // The models of the Debian packages tegaki-zinnia-japanese and tegaki-zinnia-simplified-chinese.
  static constexpr const char* kModelFolder = "/usr/share/tegaki/models/zinnia/";
};

// Guards g_factory, which is replaced and copied only under this lock.
std::mutex g_factoryLock;
std::function<IInkRecognizers*()> g_factory;

}  // namespace

namespace platform {

void SetInkRecognizersFactory(std::function<IInkRecognizers*()> factory) {
  std::lock_guard<std::mutex> lock(g_factoryLock);
  g_factory = std::move(factory);
}

IInkDisp* NewInkDisp() { return new CInkDisp; }

}  // namespace platform

HRESULT CreateInkObject(REFCLSID classId, REFIID interfaceId, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Owns the creation reference. QueryInterface gives the caller a reference of its own, and this
  // one is dropped on return, so an object that lacks the interface is destroyed at once.
  CComPtr<IUnknown> made;
  if (classId == CLSID_InkDisp) {
    made.Attach(platform::NewInkDisp());
  } else if (classId == CLSID_InkRecognizers) {
    std::function<IInkRecognizers*()> factory;
    {
      // Only the copy is made under the lock. The factory runs after it is released and may itself
      // call SetInkRecognizersFactory without a deadlock.
      std::lock_guard<std::mutex> lock(g_factoryLock);
      factory = g_factory;
    }
    // An empty function means the installed models; a factory that answers null makes the class
    // appear unregistered.
    IInkRecognizers* collection = factory ? factory() : new CZinniaRecognizers;
    if (!collection) return REGDB_E_CLASSNOTREG;
    made.Attach(collection);
  } else {
    return REGDB_E_CLASSNOTREG;
  }
  return made->QueryInterface(interfaceId, object);
}
