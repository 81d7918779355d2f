// IToolManager: which drawing tool each pointer contact holds, and the page objects made with it;
// ICurrentToolChangedNotifier: the observer told about every tool change.
//
// Rules: one tool manager lives from start-up to exit; pages, layers, the board tool mapper, the
// view and the main window reach it through this interface and never own it. A contact is a
// pointer id: 0 the mouse (and the toolbar's tool), other values the board's pointers. Kinds are
// ToolKind values (page/tools/tool_kind.h). The operations' order is the contract. UI
// thread only; nothing throws.
#pragma once

#include <QString>
#include <map>
#include <string>

#include "page/tools/tool_kind.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class CAnnProp;
class ZDImage;
struct IAnnotation4Base;
struct ITempFileManager;

struct ICurrentToolChangedNotifier {
  virtual void OnCurrentToolChanged(LONG kind, LONG contact) = 0;

 protected:
  ~ICurrentToolChangedNotifier() = default;
};

struct IToolManager {
  virtual ~IToolManager() = default;

  virtual LONG GetCurrentToolKind() = 0;
  // 0 for a contact without a tool.
  virtual LONG GetToolKind(LONG contact) = 0;
  virtual LONG GetCurrentContact() = 0;
  // False for a contact never set.
  virtual bool GetContactFlag(LONG contact) = 0;
  // Nothing is notified.
  virtual void SetCurrentContact(LONG contact) = 0;
  virtual void SetContactFlag(LONG contact, bool flag) = 0;
  // An empty text clears the contact's description.
  virtual void SetToolDescription(LONG contact, const QString& text) = 0;
  virtual HRESULT GetCurrentToolProperty(CAnnProp& value) = 0;
  // E_UNEXPECTED for a contact without a tool, E_NOTIMPL when its tool lacks the property.
  virtual HRESULT GetToolProperty(LONG contact, CAnnProp& value) = 0;
  virtual QString& GetToolDescription(QString& text, LONG contact) = 0;
  virtual bool HasToolDescription(LONG contact) = 0;
  // Changes the contact's tool (nothing without one); a change on contact 0 marks its kind's
  // tool as customised (GetCurrentToolIndex answers -1).
  virtual void SetToolProperty(LONG contact, const CAnnProp& value) = 0;
  // The same on the kind's default tool (kinds 1 to 8), which is always marked customised.
  virtual void SetDefaultToolProperty(LONG kind, const CAnnProp& value) = 0;
  // A new object (one reference) from the contact's tool; null without a tool and for the
  // selection and eraser tools. The context may be null.
  virtual void CreateAnnotation(IAnnotation4Base** annotation, LONG contact, ITempFileManager* context) = 0;
  // A new text object made with the default text tool, whatever the contact.
  virtual void CreateDefaultTextAnnotation(IAnnotation4Base** annotation, ITempFileManager* context) = 0;
  virtual void SetSelectionTool(LONG contact) = 0;
  virtual void SetHilighterTool(LONG contact, LONG width, LONG colour) = 0;
  virtual void SetPenTool(LONG contact, LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap,
                          LONG endCap) = 0;
  virtual void SetEraserTool(LONG contact, LONG width) = 0;
  virtual void SetShapeTool(LONG contact, LONG colour, LONG width, LONG fillColour, LONG opacity,
                            const std::string& svgText, LONG dashStyle) = 0;
  virtual void SetConnectorTool(LONG contact, LONG colour, LONG width, LONG opacity, LONG dashStyle, LONG startCap,
                                LONG endCap) = 0;
  // The preview image is not owned and may be null.
  virtual void SetFancyPenTool(LONG contact, LONG width, LONG opacity, const std::string& svgText,
                               ZDImage* previewImage) = 0;
  virtual void SetToolTexts(const std::map<LONG, QString>& names, const QString& customizeText) = 0;
};
