// Where FetchQuotes asks and whom it trusts: unix:PATH in the setting, the
// user's own socket under $XDG_RUNTIME_DIR when the setting is unset (and
// the fallback, here a port of the test's, when that socket is missing, is
// not the user's or lies in a folder others may enter), a place chosen so
// refused when another user listens there, and loopback hosts and sockets
// asked directly whatever proxy the environment names, while a remote host
// goes through it.
#include "foreign_listener.h"
#include "harness.h"

#include <quotes/quotes.h>
#include <quotes/testing.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char Message[] = "Error connecting...\n";
const uid_t Nobody = 65534;

class QuotePlace : public QuoteTest {
protected:
    void SetUp() override
    {
        QuoteTest::SetUp();
        runtime = folder + "/run";
        socketFolder = runtime + "/tickerlens";
        socketPath = socketFolder + "/quotes.sock";
        std::filesystem::create_directories(socketFolder);
        chmod(runtime.c_str(), 0700);
        chmod(socketFolder.c_str(), 0700);
        SetQuoteFallbackHost(fallback.HostAndPort());
        // Without XDG_RUNTIME_DIR, RAM: is a folder in TMPDIR: this test's own.
        const char *tmp = getenv("TMPDIR");
        savedTmp = tmp ? tmp : "";
        setenv("TMPDIR", folder.c_str(), 1);
    }
    void TearDown() override
    {
        SetQuoteFallbackHost("");
        if (savedTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", savedTmp.c_str(), 1);
        QuoteTest::TearDown();
    }

    // FetchQuotes' result, its message kept apart.
    static LONG Fetch(std::string *printed = nullptr)
    {
        ::testing::internal::CaptureStdout();
        LONG result = FetchQuotes();
        std::string out = ::testing::internal::GetCapturedStdout();
        if (printed != nullptr)
            *printed = out;
        return result;
    }

    std::string runtime, socketFolder, socketPath, savedTmp;
    HttpServer fallback;
};

enum Asked { Socket, Fallback, Neither };

// Each case changes a fresh setting-up of the user's socket; the request
// then goes to that socket, to the fallback, or nowhere: the folder is also
// RAM:'s, and one that is a link or another user's holds no quote file.
struct DefaultCase {
    const char *name;
    bool needsRoot;
    void (*change)(const std::string &runtime, const std::string &folder, const std::string &path);
    Asked asked;
};

const DefaultCase DefaultCases[] = {
    {"the user's socket", false, [](const std::string &, const std::string &, const std::string &) {}, Socket},
    {"no runtime folder named", false,
     [](const std::string &, const std::string &, const std::string &) { unsetenv("XDG_RUNTIME_DIR"); }, Fallback},
    {"a relative runtime folder", false,
     [](const std::string &, const std::string &, const std::string &) { setenv("XDG_RUNTIME_DIR", "run", 1); },
     Fallback},
    {"nothing at the path", false,
     [](const std::string &, const std::string &, const std::string &path) { unlink(path.c_str()); }, Fallback},
    {"a plain file at the path", false,
     [](const std::string &, const std::string &, const std::string &path) {
         unlink(path.c_str());
         FILE *file = fopen(path.c_str(), "w");
         if (file != nullptr)
             fclose(file);
     },
     Fallback},
    {"a link to the socket at the path", false,
     [](const std::string &, const std::string &folder, const std::string &path) {
         rename(path.c_str(), (folder + "/elsewhere.sock").c_str());
         symlink((folder + "/elsewhere.sock").c_str(), path.c_str());
     },
     Fallback},
    {"a folder others may enter", false,
     [](const std::string &, const std::string &folder, const std::string &) { chmod(folder.c_str(), 0711); },
     Fallback},
    {"a folder that is a link", false,
     [](const std::string &runtime, const std::string &folder, const std::string &) {
         rename(folder.c_str(), (runtime + "/real").c_str());
         symlink((runtime + "/real").c_str(), folder.c_str());
     },
     Neither},
    {"another user's socket", true,
     [](const std::string &, const std::string &, const std::string &path) {
         chown(path.c_str(), Nobody, Nobody);
     },
     Fallback},
    {"another user's folder", true,
     [](const std::string &, const std::string &folder, const std::string &) {
         chown(folder.c_str(), Nobody, Nobody);
     },
     Neither},
};

TEST_F(QuotePlace, UnsetAsksTheUsersOwnSocketElseTheFallback)
{
    for (const DefaultCase &c : DefaultCases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0)
            continue; // only root can give a file to another user
        std::filesystem::remove_all(runtime);
        std::filesystem::create_directories(socketFolder);
        chmod(runtime.c_str(), 0700);
        chmod(socketFolder.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        HttpServer own(socketPath);
        size_t before = fallback.RequestLines().size();
        c.change(runtime, socketFolder, socketPath);

        EXPECT_EQ(Fetch(), c.asked == Neither ? -1 : 0);
        EXPECT_EQ(own.RequestLines().size(), c.asked == Socket ? 1u : 0u);
        EXPECT_EQ(fallback.RequestLines().size() - before, c.asked == Fallback ? 1u : 0u);
    }
}

// The same GET over the socket as over TCP, for the host libcurl names.
TEST_F(QuotePlace, UnixSettingSendsTheSameRequestOverTheSocket)
{
    std::string path = folder + "/elsewhere.sock";
    HttpServer server(path);
    setenv("TICKERLENS_QUOTE_HOST", ("unix:" + path).c_str(), 1);
    SetFields("goog+csco.F", "sl1");
    EXPECT_EQ(Fetch(), 0);
    EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /d/quotes.csv?s=goog+csco.F&f=sl1 HTTP/1.1"}));
    EXPECT_EQ(server.HostHeaders(), (std::vector<std::string>{"localhost"}));
    EXPECT_TRUE(fallback.RequestLines().empty());

    // The service itself on a socket of its own: its table is shown.
    QuoteServerProcess service({"--socket", folder + "/service/quotes.sock"}, false);
    ASSERT_FALSE(service.socketPath.empty()) << service.Errors();
    setenv("TICKERLENS_QUOTE_HOST", ("unix:" + service.socketPath).c_str(), 1);
    EXPECT_EQ(Fetch(), 0);
    std::vector<std::string> rows = ShownRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "Symbol|Last Trade (Price Only)");
    EXPECT_EQ(rows[1].rfind("\"GOOG\"|", 0), 0u) << rows[1];
}

TEST_F(QuotePlace, UnixSettingsThatNameNoUsableSocketFail)
{
    std::string longPath = "/" + std::string(120, 's');
    for (std::string setting : {std::string("unix:"), std::string("unix:relative.sock"), "unix:" + longPath,
                                "unix:" + folder + "/missing.sock"}) {
        SCOPED_TRACE(setting);
        setenv("TICKERLENS_QUOTE_HOST", setting.c_str(), 1);
        std::string printed;
        EXPECT_EQ(Fetch(&printed), -1);
        EXPECT_EQ(printed, Message);
    }
    EXPECT_TRUE(fallback.RequestLines().empty()) << "a bad setting never falls back";
}

// A place the program chose itself is asked only when the user listens
// there; a place the setting names is the user's own choice and is asked.
TEST_F(QuotePlace, AChosenPlaceWhereAnotherUserListensIsRefused)
{
    if (!ForeignListener::CanMake())
        GTEST_SKIP() << "listening as another user takes root";
    struct Case {
        const char *name;
        bool onSocket;
        bool named; // TICKERLENS_QUOTE_HOST names it
    } cases[] = {
        {"the fallback port", false, false},
        {"the user's socket path", true, false},
        {"a port the setting names", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unlink(socketPath.c_str());
        ForeignListener other(Nobody, c.onSocket ? socketPath : "");
        ASSERT_TRUE(other.listening);
        if (!c.onSocket)
            SetQuoteFallbackHost(other.HostAndPort());
        if (c.named)
            setenv("TICKERLENS_QUOTE_HOST", other.HostAndPort().c_str(), 1);
        ShowOtherTable();
        std::vector<std::string> before = ShownRows();
        std::string printed;
        LONG result = Fetch(&printed);
        unsetenv("TICKERLENS_QUOTE_HOST");
        if (c.named) {
            EXPECT_EQ(result, 0);
            EXPECT_GT(other.RequestBytes(), 0);
            continue;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(printed, Message);
        EXPECT_EQ(other.RequestBytes(), 0) << "the request went out to another user's listener";
        EXPECT_EQ(ShownRows(), before);
    }
}

// http_proxy points at a closed port: only a request that goes direct arrives.
TEST_F(QuotePlace, LocalPlacesGoDirectAndRemoteHostsThroughTheProxy)
{
    RefusingPort closed;
    unsetenv("no_proxy");
    setenv("http_proxy", ("http://" + closed.HostAndPort()).c_str(), 1);
    HttpServer local(folder + "/local.sock");
    const std::string port = std::to_string(fallback.port);
    for (std::string setting :
         {"127.0.0.1:" + port, "localhost:" + port, std::string(""), "unix:" + folder + "/local.sock"}) {
        SCOPED_TRACE("TICKERLENS_QUOTE_HOST=" + setting);
        if (setting.empty())
            unsetenv("TICKERLENS_QUOTE_HOST");
        else
            setenv("TICKERLENS_QUOTE_HOST", setting.c_str(), 1);
        EXPECT_EQ(Fetch(), 0);
    }
    EXPECT_EQ(local.RequestLines().size(), 1u);

    HttpServer proxy;
    setenv("http_proxy", ("http://" + proxy.HostAndPort()).c_str(), 1);
    setenv("TICKERLENS_QUOTE_HOST", "quotes.tickerlens.invalid:8642", 1);
    SetFields("goog", "sl1");
    EXPECT_EQ(Fetch(), 0);
    const char line[] = "GET http://quotes.tickerlens.invalid:8642/d/quotes.csv?s=goog&f=sl1 HTTP/1.1";
    EXPECT_EQ(proxy.RequestLines(), (std::vector<std::string>{line}));
    unsetenv("http_proxy");
}

} // namespace
