// A download seen on the desktop, with the program's own tree and real
// servers on 127.0.0.1: the status bar of the main window shows "Error
// connecting..." after a refused connection and is cleared by a good quote;
// while an answer trickles in the pointer is busy, the status bar shows the
// bytes, a click on Get Quote! and typing are dropped and Escape cancels at once.
#include "fixture.h"

#include <quotes/quotes.h>
#include <state/state.h>
#include <ui/ui.h>

#include "widgets.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback socket on a port the system picks; listening or only bound
// (connections to a bound port that does not listen are refused).
int LoopbackSocket(int &port, bool listening)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        (listening && listen(fd, 4) != 0) || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Answers each connection with `head`, then sends `body` one byte every
// `pace` ms (all at once with 0), until the client hangs up; counts the
// requests. Every wait is bounded: it stops within 20 s whatever happens.
class Server {
public:
    Server(std::string answerHead, std::string answerBody, int paceMs)
        : head(std::move(answerHead)), body(std::move(answerBody)), pace(paceMs)
    {
        listener = LoopbackSocket(port, true);
        serving = std::thread([this] { Serve(); });
    }
    ~Server()
    {
        stopping = true;
        serving.join();
        close(listener);
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port); }
    std::atomic<int> requests{0};
    std::atomic<bool> hungUp{false};

private:
    void Serve()
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stopping && std::chrono::steady_clock::now() < end) {
            pollfd waiting{listener, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            int connection = accept(listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            char buffer[4096];
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
                ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            requests++;
            send(connection, head.data(), head.size(), MSG_NOSIGNAL);
            if (pace == 0)
                send(connection, body.data(), body.size(), MSG_NOSIGNAL);
            for (size_t at = 0; pace > 0 && at < body.size() && !stopping && std::chrono::steady_clock::now() < end;
                 at++) {
                pollfd reading{connection, POLLIN, 0};
                if ((poll(&reading, 1, pace) > 0 && recv(connection, buffer, sizeof buffer, 0) <= 0) ||
                    send(connection, body.data() + at, 1, MSG_NOSIGNAL) != 1) {
                    hungUp = true;
                    break;
                }
            }
            close(connection);
        }
    }
    std::string head, body;
    int pace;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread serving;
};

std::string CsvHead(size_t length)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

class QtDownload : public QtTest {
protected:
    void SetUp() override
    {
        unsetenv("TICKERLENS_QUOTE_MAX_SECONDS");
        unsetenv("TICKERLENS_QUOTE_TIMEOUT");
        setenv("no_proxy", "*", 1);
        QtTest::SetUp();
        Settle();
    }
    void TearDown() override
    {
        QtTest::TearDown();
        unsetenv("TICKERLENS_QUOTE_HOST");
    }
    QStatusBar *Bar()
    {
        auto *window = dynamic_cast<QMainWindow *>(W(MainWindow));
        return window ? window->statusBar() : nullptr;
    }
    // The next command identifier of the program's application (0: none).
    LONG NextCommand()
    {
        ULONG received = 0;
        return LONG(SIPTR(DoMethod(App, MUIM_Application_NewInput, &received)));
    }
    std::string Shown()
    {
        QStatusBar *bar = Bar();
        return bar ? bar->currentMessage().toStdString() : "(no status bar)";
    }
};

TEST_F(QtDownload, StatusLineShowsTheErrorUntilAQuoteIsShown)
{
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Shown(), "");
    int port = 0;
    int refusing = LoopbackSocket(port, false);
    ASSERT_GE(refusing, 0);
    setenv("TICKERLENS_QUOTE_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    EXPECT_EQ(FetchQuotes(), -1);
    Settle();
    EXPECT_EQ(Shown(), "Error connecting... no quote service at 127.0.0.1:" + std::to_string(port) +
                           " (connection refused)");
    close(refusing);

    const std::string answer = "Name,Last\ngoog,16.34\n";
    Server server(CsvHead(answer.size()), answer, 0);
    setenv("TICKERLENS_QUOTE_HOST", server.Host().c_str(), 1);
    EXPECT_EQ(FetchQuotes(), 0);
    Settle();
    EXPECT_EQ(Shown(), QuoteStatus);
    EXPECT_EQ(Shown().rfind("1 row at ", 0), 0u) << Shown();
    IPTR entries = 0;
    GetAttr(MUIA_NList_Entries, QuoteList, &entries);
    EXPECT_EQ(entries, 1u) << "the quote is on show";
}

// A status line longer than a narrow window ends in an ellipsis where it is
// cut, never in a part of a word or number that reads as another one ("after
// 1" of "after 19 bytes"), and its pointer tip shows the whole line.
TEST_F(QtDownload, ALineWiderThanTheWindowEndsInAnEllipsisAndItsTipShowsItWhole)
{
    const QString line = QStringLiteral("Error connecting... the quote service answered 413: quoteserver: at most "
                                        "200 symbols in one request; the answer broke off after 19 bytes");
    QWidget *window = W(MainWindow);
    window->resize(window->minimumSizeHint().width(), window->height());
    SetAttrs(App, MUIA_Application_Console, line.toUtf8().constData());
    Settle();
    QStatusBar *bar = Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->currentMessage(), line);
    ASSERT_LT(bar->width(), bar->fontMetrics().horizontalAdvance(line)) << "the line is cut";
    QImage shown = bar->grab().toImage();

    // What is painted is the line cut at some width with an ellipsis in sight
    // (without it, the painting would differ).
    auto painted = [&](const QString &text) {
        bar->showMessage(text);
        return bar->grab().toImage();
    };
    bool elided = false;
    QString tried;
    for (int width = bar->width(); width > bar->width() / 2 && !elided; width--) {
        QString cut = bar->fontMetrics().elidedText(line, Qt::ElideRight, width);
        if (cut == tried || cut == line)
            continue;
        tried = cut;
        elided = painted(cut) == shown && painted(cut.chopped(1)) != shown;
    }
    EXPECT_TRUE(elided) << "the painted line ends in an ellipsis";

    bar->showMessage(line);
    QHelpEvent tip(QEvent::ToolTip, QPoint(10, bar->height() / 2), bar->mapToGlobal(QPoint(10, bar->height() / 2)));
    QApplication::sendEvent(bar, &tip);
    EXPECT_EQ(QToolTip::text(), line);
    QToolTip::hideText();
}

TEST_F(QtDownload, BusyWhileATrickleComesInInputHeldOffEscapeCancels)
{
    Server server(CsvHead(1000), std::string(1000, 'x'), 100); // 100 s if nothing stopped it
    setenv("TICKERLENS_QUOTE_HOST", server.Host().c_str(), 1);
    QWidget *button = W(GetQuoteButton);
    auto *field = dynamic_cast<QLineEdit *>(W(SymbolField));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(field, nullptr);
    const QString before = field->text();

    // Timers run while the download pumps the view.
    bool busy = false, shownBytes = false, escaped = false;
    QTimer during;
    during.setInterval(100);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (escaped || Shown().rfind("Receiving quotes: ", 0) != 0)
            return;
        shownBytes = true;
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClicks(field, "zz");
        QTest::keyClick(MainWindowWidget(), Qt::Key_Escape);
        escaped = true;
    });
    during.start();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchQuotes(), -1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    during.stop();
    Settle();

    EXPECT_TRUE(shownBytes) << "the status bar never showed the bytes";
    EXPECT_TRUE(busy) << "the pointer was not busy";
    EXPECT_TRUE(escaped);
    EXPECT_LT(seconds, 15.0) << "Escape did not end the transfer";
    EXPECT_EQ(Shown(), "Error connecting... cancelled");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer stayed";
    EXPECT_EQ(NextCommand(), 0) << "the click made while busy came through";
    EXPECT_EQ(field->text(), before) << "typing while busy reached the field";
    EXPECT_EQ(server.requests, 1);
    for (int i = 0; i < 50 && !server.hungUp; i++)
        usleep(20000);
    EXPECT_TRUE(server.hungUp);

    QTest::mouseClick(button, Qt::LeftButton); // awake again: the button works
    EXPECT_EQ(NextCommand(), CMD_GET_QUOTE);
}

} // namespace
