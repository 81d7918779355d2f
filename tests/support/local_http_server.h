// A web server on the loopback address for tests that read web addresses: fixed answers by path,
// every request recorded. It runs on the test's own thread, served by the event loop the reader
// keeps running while it waits.
//
// Rules: a path without an answer gets 404; a redirect answers 302 with its Location; an answer may leave its
// Content-Length out; a silent server takes connections and never answers (for time limits). A request with a
// Content-Length is answered once its whole body is in, and is recorded with its header lines and body. The server is
// bounded: a body beyond kMaxBody bytes gets 413, and after kMaxRequests requests every further connection is closed
// unanswered. Each answer closes its connection. Links Qt6::Network.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <vector>

namespace testing_support {

class CLocalHttpServer {
 public:
  struct CAnswer {
    int status = 200;
    QByteArray body;
    QByteArray location;         // a redirect's target
    bool withoutLength = false;  // no Content-Length: the body ends where the connection does
  };
  struct CRequest {
    QByteArray method, path, userAgent;
    QList<QByteArray> headers;  // "Name: value", as received
    QByteArray body;
    // The value of a header (by name without case); null when it is missing.
    QByteArray Header(const QByteArray& name) const {
      for (const QByteArray& line : headers) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) return line.mid(colon + 1).trimmed();
      }
      return QByteArray();
    }
  };
  static constexpr size_t kMaxRequests = 64;
  static constexpr qsizetype kMaxBody = 1 << 20;

  CLocalHttpServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
  }

  void Answer(const QByteArray& path, int status, const QByteArray& body) { m_answers[path] = {status, body, {}}; }
  void AnswerWithoutLength(const QByteArray& path, const QByteArray& body) { m_answers[path] = {200, body, {}, true}; }
  void Redirect(const QByteArray& path, const QByteArray& location) { m_answers[path] = {302, {}, location}; }
  void SetSilent(bool silent) { m_silent = silent; }
  quint16 Port() const { return m_server.serverPort(); }
  QByteArray Address(const QByteArray& path) const { return "http://127.0.0.1:" + QByteArray::number(Port()) + path; }
  const std::vector<CRequest>& Requests() const { return m_requests; }

  // The address of a port nobody listens on.
  static QByteArray ClosedAddress(const QByteArray& path) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + QByteArray::number(port) + path;
  }

 private:
  void Accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      m_buffers[socket];
      QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Read(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  void Read(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0 || m_silent) return;
    if (m_requests.size() >= kMaxRequests) {
      m_buffers.erase(socket);
      socket->abort();
      return;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    CRequest request{first.value(0), first.value(1), {}, {}, {}};
    for (qsizetype i = 1; i < lines.size(); ++i) request.headers.push_back(lines[i].trimmed());
    request.userAgent = request.Header("User-Agent");
    const QByteArray lengthText = request.Header("Content-Length");
    const qsizetype length = lengthText.isNull() ? 0 : lengthText.toLongLong();
    const bool tooLarge = length < 0 || length > kMaxBody;
    if (!tooLarge && buffer.size() - (end + 4) < length) return;  // the rest of the body is on its way
    if (!tooLarge) request.body = buffer.mid(end + 4, length);
    m_requests.push_back(request);
    m_buffers.erase(socket);
    const auto found = m_answers.find(request.path);
    CAnswer answer = found != m_answers.end() ? found->second : CAnswer{404, "<html>Not Found</html>", {}};
    if (tooLarge) answer = CAnswer{413, {}, {}};
    const QByteArray location = answer.location.isEmpty() ? QByteArray() : "Location: " + answer.location + "\r\n";
    const QByteArray lengthLine =
        answer.withoutLength ? QByteArray() : "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n" + location + lengthLine +
                  "Connection: close\r\n\r\n" + answer.body);
    socket->disconnectFromHost();
  }

  std::map<QByteArray, CAnswer> m_answers;
  std::map<QTcpSocket*, QByteArray> m_buffers;
  std::vector<CRequest> m_requests;
  bool m_silent = false;
  // Last, so that it and its connections go first.
  QTcpServer m_server;
};

}  // namespace testing_support
