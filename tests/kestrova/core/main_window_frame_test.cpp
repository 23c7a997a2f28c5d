#include "kestrova/core/main_window.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QWidget>
#include <QNetworkReply>
#include <memory>

#include "brenk_common/api/network_access_manager.h"
#include "tests/support/paint_counting_widget.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// A loopback HTTP server of one request that the test drives step by step on its own thread: it
// takes the request and writes the answer when the test says, with no event loop, so the answer
// is in the client's socket before the loop runs again.
class SteppedServer {
 public:
  SteppedServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SteppedServer() {
    if (connection_ >= 0) ::close(connection_);
    if (listener_ >= 0) ::close(listener_);
  }

  QString url() const { return QStringLiteral("http://127.0.0.1:%1/answer").arg(port_); }
  // Takes the connection and reads the request's head, which the client sent within its call;
  // false when none comes (the wait only bounds a client that sent nothing).
  bool takeRequest() {
    if (!readable(listener_)) return false;
    connection_ = ::accept(listener_, nullptr, nullptr);
    QByteArray head;
    while (connection_ >= 0 && !head.contains("\r\n\r\n")) {
      char buffer[1024];
      if (!readable(connection_)) return false;
      const ssize_t got = ::read(connection_, buffer, sizeof(buffer));
      if (got <= 0) return false;
      head.append(buffer, static_cast<qsizetype>(got));
    }
    return connection_ >= 0;
  }
  bool answer(const QByteArray& body) {
    const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return ::write(connection_, reply.constData(), static_cast<size_t>(reply.size())) == reply.size();
  }

 private:
  static bool readable(int socket) {
    pollfd entry{socket, POLLIN, 0};
    return ::poll(&entry, 1, 20000) == 1;
  }

  int listener_ = -1;
  int connection_ = -1;
  quint16 port_ = 0;
};

// The paints of a window's widgets: whether one came before the answer, and whether `shown` painted.
struct PaintWatch : QObject {
  QWidget* window = nullptr;
  QWidget* shown = nullptr;
  const bool* answered = nullptr;
  bool paintedBeforeTheAnswer = false;
  bool shownPainted = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window) {
      if (!*answered) paintedBeforeTheAnswer = true;
      if (watched == shown) shownPainted = true;
    }
    return false;
  }
};

}  // namespace

// A frame due when an answer has already arrived is painted after the answer was taken in, so it
// shows what the answer made, not the window as it was before.
TEST(MainWindowFrames, AFrameDueWhenAnAnswerHasArrivedShowsWhatTheAnswerMade) {
  MainWindow window;
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(waitUntil([&] { return window.isVisible() && !window.visibleRegion().isEmpty(); }));
  testsupport::nextTurn();
  auto* made = new QLabel(QStringLiteral("answered"), &window);
  made->setGeometry(10, 10, 200, 30);
  made->hide();

  SteppedServer server;
  brenk::NetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(server.url()))));
  bool answered = false;
  QObject::connect(reply.get(), &QNetworkReply::finished, made, [&] {
    answered = true;
    made->show();
  });
  ASSERT_TRUE(server.takeRequest());
  ASSERT_TRUE(server.answer("{}"));
  // A frame is due as the loop runs again, and the answer is in the socket.
  window.update();

  PaintWatch watch;
  watch.window = &window;
  watch.shown = made;
  watch.answered = &answered;
  qApp->installEventFilter(&watch);
  const bool shownPainted = waitUntil([&] { return watch.shownPainted; });
  qApp->removeEventFilter(&watch);
  ASSERT_TRUE(shownPainted);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(watch.paintedBeforeTheAnswer) << "the window painted a frame without what the answer made";
  EXPECT_EQ(reply->readAll(), QByteArray("{}"));
}

// A panel shown just before a frame is painted in that frame and not again in the next one: the
// repaint its showing asked for is taken in by the frame rather than left to mark it again after.
TEST(MainWindowFrames, AWidgetShownBeforeAFrameIsNotPaintedAgainInTheNext) {
  MainWindow window;
  window.resize(400, 300);
  auto* marker = new testsupport::PaintCountingWidget(&window);
  marker->setGeometry(0, 0, 10, 10);
  auto* panel = new testsupport::PaintCountingWidget(&window);
  panel->setGeometry(20, 20, 300, 200);
  auto* inside = new testsupport::PaintCountingWidget(panel);
  inside->setGeometry(10, 10, 100, 50);
  panel->hide();
  window.show();
  ASSERT_TRUE(waitUntil([&] { return marker->paints > 0; }));

  panel->show();
  panel->update();
  // The frame comes before the loop has run again.
  QEvent frame(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&window, &frame);
  ASSERT_EQ(panel->paints, 1);
  ASSERT_EQ(inside->paints, 1);

  // What was posted meanwhile is delivered, then a frame for the marker alone.
  QCoreApplication::sendPostedEvents();
  const int markerPaints = marker->paints;
  marker->update();
  ASSERT_TRUE(waitUntil([&] { return marker->paints > markerPaints; }));
  EXPECT_EQ(panel->paints, 1) << "the panel was painted again in the next frame";
  EXPECT_EQ(inside->paints, 1);
}
