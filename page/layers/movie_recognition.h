// CMovieRecognition: the handwriting recognition the movies of a page ask for through the text
// recognition family. "OpenSession" starts a movie's session, each "AddStroke" adds a stroke, and
// "GetText" / "GetTextOptions" recognise the session's strokes and answer with the first reading
// or with every alternative (message id 19, the request's timestamp echoed).
//
// Rules: a message acts only for a movie the page plays (the locator maps its points into page
// units and answers false for any other movie). A stroke's points are "x,y,x,y,…", at most the
// number of points the movie gives, whole pairs only. A request without an open session or
// strokes, or without a recognizer, answers no alternative; a session may be asked more than once.
// The recognizer comes from the maker (the annotation model's recognizers by default: English over
// the OCR engine, Japanese and Chinese over zinnia, by the recognition language). The connections
// are kept and cut when the object goes. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "annotations/recognition/ink_recognizer.h"
#include "flash/interfaces/component_model.h"

class ITextRecognitionHostComponent;

class CMovieRecognition {
 public:
  using RecognizerMaker = std::function<std::unique_ptr<IKAVRAInkRecognizer>()>;
  // The page point of a point of the movie; false when the page plays no such movie.
  using PointLocator = std::function<bool(int movieId, float x, float y, Gdiplus::PointF* page)>;
  static constexpr int kAnswerId = 19;

  explicit CMovieRecognition(PointLocator locator, RecognizerMaker maker = {});
  ~CMovieRecognition();
  CMovieRecognition(const CMovieRecognition&) = delete;
  CMovieRecognition& operator=(const CMovieRecognition&) = delete;

  // The pairs of the points text, at most count of them.
  static std::vector<Gdiplus::PointF> ReadPoints(const QString& points, int count);

 private:
  using Stroke = std::vector<Gdiplus::PointF>;
  bool Plays(int movieId);
  void AddStroke(int movieId, int count, const QString& points);
  std::vector<QString> Recognize(int movieId);

  PointLocator m_locator;
  RecognizerMaker m_maker;
  std::unique_ptr<IKAVRAInkRecognizer> m_recognizer;
  // The open sessions' strokes, by movie.
  std::map<int, std::vector<Stroke>> m_sessions;
  CComponentRef<ITextRecognitionHostComponent> m_host;
  int m_connections[4] = {-1, -1, -1, -1};
};
