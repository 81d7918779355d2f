// IFlashEvent: the part every family's event object shares, the movie's subscription as the
// "register" command gave it (object name, variable name, version) and an attribute map that a
// family may write as elements of its messages.
//
// Rules: the target path of every outgoing message is "object:variable". The attribute map keeps
// the order in which names were first set (a family that writes it gets a fixed element order);
// WriteAttributes writes the values as raw text, so only the program's own values (numbers) go
// in. Events are owned by shared owners of their own concrete type, never deleted through this
// base (its destructor is protected).
#pragma once

#include <QString>
#include <utility>
#include <vector>

struct IKAVRAXMLWriter;

class IFlashEvent {
 public:
  IFlashEvent() = default;
  IFlashEvent(QString objectName, QString variableName, QString version);
  IFlashEvent(const IFlashEvent&) = delete;
  IFlashEvent& operator=(const IFlashEvent&) = delete;

  // A notice no family acts on.
  virtual void OnNotify(QString) {}

  QString GetTargetPath() const;
  void SetAttribute(const QString& name, const QString& value);
  // "id", "pid" and "bid" as decimal text.
  void SetIds(int id, int pid, int bid);
  // For every attribute: element start with the name, the value raw, element end.
  void WriteAttributes(IKAVRAXMLWriter* writer) const;

  const QString& ObjectName() const { return m_objectName; }
  const QString& VariableName() const { return m_variableName; }
  const QString& Version() const { return m_version; }

 protected:
  ~IFlashEvent() = default;

 private:
  std::vector<std::pair<QString, QString>> m_attributes;
  QString m_objectName;
  QString m_variableName;
  QString m_version;
};
