// IImportDestination: the document, its page list and the view as the content importer inserts
// into them. The page engine and the view implement it; tests use a recording fake.
//
// Rules: pages are named by the page list's names; an empty name means there is no such page.
// Every change goes through an undo record the importer asks for first. AddToMyContent is the
// gallery's My Content folder.
#pragma once

#include <QString>
#include <memory>

#include "platform/win/types.h"

struct IAnnotation4Base;
class CPageSvgContent;
class CFilePath;

struct IImportDestination {
  virtual ~IImportDestination() = default;
  virtual QString GetPageNameAt(int index) = 0;
  virtual void BeginRedrawBatch(const QString& page) = 0;
  virtual void EndRedrawBatch(const QString& page, bool repaint) = 0;
  // The part of the page the view shows, in page units; false when there is no view.
  virtual bool GetVisibleRect(RECT* rect) = 0;
  virtual void RecordPageState(const QString& page, int undoKind) = 0;
  // Gives the object a new id and adds it at the end of the page (one reference taken).
  virtual void AddAnnotation(const QString& page, IAnnotation4Base* annotation) = 0;
  virtual void RecordPageListUndo(int undoKind) = 0;
  virtual void InsertPage(int index, std::unique_ptr<CPageSvgContent> page, bool first) = 0;
  virtual QString GetCurrentPageName() = 0;
  virtual void ShowPage(const QString& page) = 0;
  // The record's two background groups set on the page (the second, then the first).
  virtual void SetBackgroundPatternGroups(const QString& page, CPageSvgContent& record) = 0;
  virtual void SavePageForRecovery(const QString& page) = 0;
  virtual void AddToMyContent(const CFilePath& collection) = 0;
};
