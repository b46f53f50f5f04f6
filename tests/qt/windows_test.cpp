// Windows and the toolkit's own dialogs on screen: the title read from the
// caller's buffer, places remembered across runs, the requester, the about
// window, the configuration window, and a picture of the main window.
#include "fixture.h"

#include "widgets.h"

#include <platform/store.h>
#include <platform/view.h>
#include <platform/volumes.h>

#include <QApplication>
#include <QDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <map>

#include <devices/timer.h>
#include <platform/testing.h>
#include <proto/exec.h>

#include <sys/resource.h>

namespace {

TEST_F(QtTest, TitleIsReadFromTheBufferAtEverySet)
{
    OpenMain();
    EXPECT_EQ(MainWindowWidget()->windowTitle(), QStringLiteral("Tickerlens - No file loaded"));
    std::snprintf(WindowTitle, sizeof WindowTitle, "%s", "Tickerlens - ram:stockquote.csv");
    SetAttrs(MainWindow, MUIA_Window_Title, WindowTitle);
    EXPECT_EQ(MainWindowWidget()->windowTitle(), QStringLiteral("Tickerlens - ram:stockquote.csv"));
}

TEST_F(QtTest, WindowComesBackWhereItWasLeft)
{
    OpenMain();
    QWidget *window = MainWindowWidget();
    window->setGeometry(60, 90, 700, 480); // wholly on the screen
    QRect left = window->geometry();
    NextRun();
    EXPECT_EQ(MainWindowWidget()->geometry().size(), left.size());
    EXPECT_EQ(MainWindowWidget()->geometry().topLeft(), left.topLeft());
}

// A place left on a larger screen than the one there is now (or dragged
// partly off it) brings the window back within the screen, as large as it
// fits: its buttons and status line are never left out of reach.
TEST_F(QtTest, WindowLeftPartlyOffTheScreenComesBackWithinIt)
{
    OpenMain();
    const QRect room = MainWindowWidget()->screen()->availableGeometry();
    const QRect cases[] = {
        {room.right() - 100, room.bottom() - 100, 700, 450}, // past the right and bottom edges
        {room.left() - 300, room.top() - 50, 700, 450},      // past the left and top edges
        {room.left() + 20, room.top() + 20, room.width() + 400, room.height() + 300}, // larger than the screen
    };
    for (const QRect &left : cases) {
        MainWindowWidget()->setGeometry(left);
        NextRun();
        QRect back = MainWindowWidget()->geometry(), framed = MainWindowWidget()->frameGeometry();
        // Within the screen, but for the frame the platform may put around it.
        QMargins frame(back.left() - framed.left(), back.top() - framed.top(), framed.right() - back.right(),
                       framed.bottom() - back.bottom());
        EXPECT_TRUE(room.marginsAdded(frame).contains(back)) << left.x() << "," << left.y() << " " << left.width() << "x" << left.height()
                                         << " came back at " << back.x() << "," << back.y() << " " << back.width()
                                         << "x" << back.height();
        EXPECT_EQ(back.size(), left.size().boundedTo(room.size()));
    }
}

// The settings window opens centred over the main window the first time, its
// fields wide enough for 40 characters and the first one active; then it
// comes back where the user left it.
TEST_F(QtTest, SettingsWindowOpensCentredOverTheMainWindowTheFirstTime)
{
    OpenMain();
    MainWindowWidget()->setGeometry(100, 80, 640, 420); // on the screen, which the window is kept within
    Settle();
    Input_ChooseMenuItem(Platform_FindMenuItem(MainWindow, "Preferences..."));
    EXPECT_EQ(NextId(), CMD_PREFERENCES);
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE); // as the program's command does
    SetAttrs(SettingsWindow, MUIA_Window_ActiveObject, DefaultSymbolField);
    QWidget *settings = W(SettingsWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    QPoint centre = settings->frameGeometry().center(), over = MainWindowWidget()->frameGeometry().center();
    EXPECT_LE((centre - over).manhattanLength(), 4) << "centre (" << centre.x() << "," << centre.y() << ") over (" << over.x() << "," << over.y() << ") size " << settings->width() << "x" << settings->height();
    for (struct Object *field : {DefaultSymbolField, DefaultTagField, RefreshIntervalField}) {
        QWidget *widget = W(field);
        EXPECT_GE(widget->width(), widget->fontMetrics().averageCharWidth() * 40);
    }
    EXPECT_TRUE(W(DefaultSymbolField)->hasFocus());
    settings->move(40, 30);
    QPoint left = settings->pos();
    SetAttrs(SettingsWindow, MUIA_Window_Open, FALSE);
    Settle();
    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_EQ(settings->pos(), left) << "where the user left it";
}

struct RequesterCase {
    const char *name;
    const char *gadgets;
    int click; // which button from the left, -1: Escape
    LONG answer;
};

void PrintTo(const RequesterCase &c, std::ostream *out)
{
    *out << c.name;
}

const RequesterCase RequesterCases[] = {
    {"SingleDefaultOk", "*OK", 0, 0},
    {"FirstOfTwo", "Yes|No", 0, 1},
    {"LastOfTwo", "Yes|*No", 1, 0},
    {"MiddleOfThree", "One|Two|Three", 1, 2},
    {"EscapeIsTheLast", "Yes|No", -1, 0},
};

class QtRequester : public QtTest, public ::testing::WithParamInterface<RequesterCase> {};

TEST_P(QtRequester, ShowsTheTextAndAnswersByButton)
{
    OpenMain();
    const RequesterCase &c = GetParam();
    QString seenText, seenButtons, defaultButton;
    Qt::Alignment seenAlign;
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("requesterText"));
        seenText = label ? label->text() : QString();
        seenAlign = label ? label->alignment() : Qt::Alignment();
        QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
        std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        for (QPushButton *b : buttons) {
            seenButtons += b->text() + QLatin1Char('|');
            if (b->isDefault())
                defaultButton = b->text();
        }
        answered = true;
        if (c.click < 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            buttons[c.click]->click();
    });
    QTimer guard; // a requester nobody answers must not hold the test up forever
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(10000);
    LONG answer = MUI_RequestA(App, MainWindow, 0, "About Tickerlens", c.gadgets,
                               "\033cTickerlens\n\nversion 0.1\n", nullptr);
    ASSERT_TRUE(answered) << c.name << ": no requester was shown";
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(seenText, QStringLiteral("Tickerlens\n\nversion 0.1\n")) << c.name << ": escape codes are not text";
    EXPECT_TRUE(seenAlign & Qt::AlignHCenter) << c.name << ": ESC c centres";
    QString expected = QString::fromUtf8(c.gadgets).remove(QLatin1Char('*')) + QLatin1Char('|');
    EXPECT_EQ(seenButtons, expected) << c.name << ": the buttons in the given order";
    if (std::strchr(c.gadgets, '*')) {
        EXPECT_EQ(defaultButton, QString::fromUtf8(std::strchr(c.gadgets, '*') + 1).section(QLatin1Char('|'), 0, 0))
            << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Gadgets, QtRequester, ::testing::ValuesIn(RequesterCases),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(QtTest, AboutWindowNamesTheLayerQtAndCurl)
{
    struct Object *about = MUI_NewObject(MUIC_Aboutmui, MUIA_Aboutmui_Application, App);
    ASSERT_NE(about, nullptr);
    SetAttrs(about, MUIA_Window_Open, TRUE);
    QWidget *window = W(about);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *details = window->findChild<QLabel *>(QStringLiteral("aboutDetails"));
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->text().contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
    EXPECT_TRUE(details->text().contains(QStringLiteral("libcurl/")));
    EXPECT_TRUE(details->text().contains(QStringLiteral("Tickerlens-0.1")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About MUI"));
    window->close();
    NextId();
    EXPECT_FALSE(window->isVisible()) << "its close button closes the toolkit's own window";
}

TEST_F(QtTest, ConfigWindowStoresFontsAndAppliesThem)
{
    OpenMain();
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    QDialog *config = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("configWindow") && w->isVisible())
            config = qobject_cast<QDialog *>(w);
    ASSERT_NE(config, nullptr);
    auto *size = config->findChild<QSpinBox *>(QStringLiteral("font.list.size"));
    ASSERT_NE(size, nullptr);
    size->setValue(17);
    QPushButton *use = nullptr;
    for (QPushButton *b : config->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("&Use"))
            use = b;
    ASSERT_NE(use, nullptr);
    use->click();
    QApplication::processEvents();
    EXPECT_EQ(W(QuoteList)->font().pointSize(), 17) << "Use applies the list font";
    EXPECT_EQ(platform::qt::StoredFont(QStringLiteral("Tickerlens"), platform::qt::FontRole::List).pointSize(), 17);
    EXPECT_NE(platform::qt::StoredFont(QStringLiteral("Tickerlens"), platform::qt::FontRole::Button).pointSize(), 0);
}

QDialog *ShownConfigWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("configWindow") && w->isVisible())
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

void ClickConfigButton(QDialog *config, const QString &text)
{
    for (QPushButton *b : config->findChildren<QPushButton *>())
        if (b->text() == text)
            b->click();
    QApplication::processEvents();
}

std::map<std::string, std::string> StoredSet(platform::StorePlace place)
{
    std::map<std::string, std::string> values;
    platform::StoreLoad("Tickerlens.mui", place, values);
    return values;
}

// The terminal's colours share the set: a save here keeps them in both places.
TEST_F(QtTest, ConfigWindowKeepsTheTerminalsSettings)
{
    OpenMain();
    for (platform::StorePlace place : {platform::StorePlace::Env, platform::StorePlace::EnvArc})
        ASSERT_TRUE(platform::StoreSave("Tickerlens.mui", place, {{"terminal.colours", "0"}}));
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    QDialog *config = ShownConfigWindow();
    ASSERT_NE(config, nullptr);
    config->findChild<QSpinBox *>(QStringLiteral("font.list.size"))->setValue(17);
    ClickConfigButton(config, QStringLiteral("&Save"));
    for (platform::StorePlace place : {platform::StorePlace::Env, platform::StorePlace::EnvArc}) {
        std::map<std::string, std::string> values = StoredSet(place);
        EXPECT_EQ(values["terminal.colours"], "0");
        EXPECT_NE(values["font.list"], "");
    }
    EXPECT_EQ(W(QuoteList)->font().pointSize(), 17);
}

// After a restart the session's set is gone; a Use in the terminal then
// writes one with its own keys only, and the fonts saved here still hold.
TEST_F(QtTest, SavedFontsHoldBesideTheSessionsOtherSettings)
{
    OpenMain();
    QFont list = W(QuoteList)->font();
    list.setPointSize(list.pointSize() + 5);
    ASSERT_TRUE(platform::StoreSave("Tickerlens.mui", platform::StorePlace::EnvArc,
                                    {{"font.list", list.toString().toStdString()}, {"terminal.colours", "1"}}));
    ASSERT_TRUE(platform::StoreSave("Tickerlens.mui", platform::StorePlace::Env,
                                    {{"terminal.colours", "0"}, {"table.cells", "as sent"}}));
    NextRun();
    EXPECT_EQ(W(QuoteList)->font().pointSize(), list.pointSize());
}

// A save that cannot write says so on the status line and leaves the window
// open with nothing applied.
TEST_F(QtTest, ConfigWindowThatCannotSaveSaysSoAndStaysOpen)
{
    OpenMain();
    const std::string planted = platform::MapPath("ENVARC:") + "/.Tickerlens.mui.new";
    ASSERT_TRUE(std::filesystem::create_directories(planted));
    int listSize = W(QuoteList)->font().pointSize();
    DoMethod(App, MUIM_Application_OpenConfigWindow, 0);
    QPointer<QDialog> config = ShownConfigWindow();
    ASSERT_NE(config, nullptr);
    config->findChild<QSpinBox *>(QStringLiteral("font.list.size"))->setValue(listSize + 6);
    ClickConfigButton(config, QStringLiteral("&Save"));
    IPTR line = 0;
    GetAttr(MUIA_Application_Console, App, &line);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(line)), "Settings not saved: " + planted + ": Is a directory");
    ASSERT_EQ(ShownConfigWindow(), config.data()) << "the window stays open";
    EXPECT_EQ(W(QuoteList)->font().pointSize(), listSize) << "nothing is applied";
    EXPECT_TRUE(StoredSet(platform::StorePlace::Env).empty()) << "nothing is stored";
    ClickConfigButton(config, QStringLiteral("&Cancel"));
    EXPECT_EQ(ShownConfigWindow(), nullptr);
}

TEST_F(QtTest, FontsStoredBetweenRunsReachTheNextRun)
{
    OpenMain();
    QFont list = W(QuoteList)->font();
    list.setPointSize(list.pointSize() + 5);
    std::map<std::string, std::string> values = {{"font.list", list.toString().toStdString()}};
    ASSERT_TRUE(platform::StoreSave("Tickerlens.mui", platform::StorePlace::Env, values));
    NextRun();
    EXPECT_EQ(W(QuoteList)->font().pointSize(), list.pointSize()) << "the new application reads the set again";
}

TEST_F(QtTest, WaitSleepsUntilInputArrives)
{
    OpenMain();
    bool guardFired = false;
    QTimer::singleShot(0, [&] { QTest::mouseClick(W(GetQuoteButton), Qt::LeftButton); });
    QTimer guard; // bounds the test if Wait missed the input
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        Input_Click(ClearTagsButton);
    });
    guard.start(10000);
    Wait(SIGBREAKF_CTRL_C | (1UL << 20));
    EXPECT_FALSE(guardFired) << "Wait did not return for the click";
    EXPECT_EQ(NextId(), CMD_GET_QUOTE);
}

// A timer that comes due ends the wait as input does, and the wait sleeps in
// Qt's event loop meanwhile: the main thread uses next to no processor time.
TEST_F(QtTest, WaitSleepsUntilATimerComesDue)
{
    OpenMain();
    Platform_SetTimerSecond(1000); // 100 device seconds: 100 ms
    struct MsgPort *port = CreateMsgPort();
    auto *request = reinterpret_cast<struct timerequest *>(CreateIORequest(port, sizeof(struct timerequest)));
    ASSERT_EQ(OpenDevice(TIMERNAME, UNIT_VBLANK, &request->tr_node, 0), 0);
    request->tr_node.io_Command = TR_ADDREQUEST;
    request->tr_time = {100, 0};
    bool guardFired = false;
    QTimer guard; // bounds the test if Wait missed the timer
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        Input_Click(ClearTagsButton);
    });
    guard.start(10000);
    struct rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    SendIO(&request->tr_node);
    ULONG signal = 1UL << port->mp_SigBit;
    EXPECT_EQ(Wait(signal | (1UL << 20)), signal);
    getrusage(RUSAGE_THREAD, &after);
    EXPECT_FALSE(guardFired) << "Wait did not return for the timer";
    auto micros = [](const struct rusage &r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    };
    EXPECT_LT(micros(after) - micros(before), 50000L) << "a wait that spun would use the whole 100 ms";
    WaitIO(&request->tr_node);
    CloseDevice(&request->tr_node);
    DeleteIORequest(&request->tr_node);
    DeleteMsgPort(port);
}

// The picture of the main window shows the model: the active entry, and it
// alone, is drawn highlighted; every cell of a row drew its text; the fields
// show their contents. It is kept in test-output/ with one of the settings window.
TEST_F(QtTest, MainWindowPictureShowsTheModel)
{
    OpenMain();
    QWidget *window = MainWindowWidget();
    window->resize(760, 420);
    SetAttrs(SymbolField, MUIA_String_Contents, "goog+csco.F+bp");
    SetAttrs(TagField, MUIA_String_Contents, "xnsd1t1cl1");
    LoadTable(12, 6);
    // The title a download gives; the table came from a file of its own.
    std::snprintf(WindowTitle, sizeof WindowTitle, "%s", "Tickerlens - ram:stockquote.csv");
    SetAttrs(MainWindow, MUIA_Window_Title, WindowTitle);
    Settle();
    SetAttrs(QuoteList, MUIA_NList_Active, 2);
    Settle();
    QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    std::string path = TestOutputDir() + "/qt-main-window.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(path))) << path;

    auto *list = dynamic_cast<platform::qt::ListView *>(W(QuoteList));
    ASSERT_NE(list, nullptr);
    const QPoint origin = list->viewport()->mapTo(window, QPoint(0, 0));
    auto cellRect = [&](int row, int column) {
        return list->visualRect(list->model()->index(row, column)).translated(origin);
    };
    // A row's background just inside its first cell; rows 0 and 4 share row 2's
    // parity, so alternating row colours cannot tell them apart.
    auto background = [&](int row) {
        QRect cell = cellRect(row, 0);
        return picture.pixel(cell.left() + 1, cell.top() + 1);
    };
    EXPECT_NE(background(2), background(0)) << "the active entry is not highlighted";
    EXPECT_NE(background(2), background(4)) << "the active entry is not highlighted";
    EXPECT_EQ(background(0), background(4)) << "an entry besides the active one is highlighted";
    for (int column = 0; column < 6; ++column) {
        QRect cell = cellRect(1, column);
        ASSERT_TRUE(picture.rect().contains(cell.center())) << "column " << column << " is off the picture";
        const QRgb paper = picture.pixel(cell.left() + 1, cell.top() + 1);
        bool ink = false;
        for (int x = cell.left(); x <= cell.right() && !ink; ++x)
            for (int y = cell.top(); y <= cell.bottom() && !ink; ++y)
                ink = picture.pixel(x, y) != paper;
        EXPECT_TRUE(ink) << "column " << column << " drew no text";
    }
    EXPECT_EQ(dynamic_cast<QLineEdit *>(W(SymbolField))->text(), QStringLiteral("goog+csco.F+bp"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tickerlens - ram:stockquote.csv"));

    SetAttrs(SettingsWindow, MUIA_Window_Open, TRUE);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(SettingsWindow)));
    std::string settings = TestOutputDir() + "/qt-settings-window.png";
    EXPECT_TRUE(W(SettingsWindow)->grab().save(QString::fromStdString(settings))) << settings;
}

} // namespace
