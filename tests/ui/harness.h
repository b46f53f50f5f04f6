// What the interface and application tests share: a fixture that gives every
// test a fresh process state (its own runtime, config and home folders, the
// platform reset, PROGDIR: at the source tree) and a small quote service on
// 127.0.0.1 that counts the requests it answers. Start at FreshProcess.
#pragma once

#include <gtest/gtest.h>

#include <platform/testing.h>
#include <platform/volumes.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FreshProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tickerlens-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char *sub : {"runtime", "config", "home"}) {
            std::filesystem::create_directory(root / sub);
            std::filesystem::permissions(root / sub, std::filesystem::perms::owner_all);
        }
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
        // Nothing may reach the real service: port 9 on loopback refuses at once.
        setenv("TICKERLENS_QUOTE_HOST", "127.0.0.1:9", 1);
        setenv("TICKERLENS_QUOTE_TIMEOUT", "10", 1);
        Platform_Reset();
        platform::SetProgramDir(TICKERLENS_SOURCE_DIR);
    }

    void TearDown() override
    {
        Platform_Reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string HostPath(const char *volumePath) const { return platform::MapPath(volumePath); }

    std::filesystem::path root;
};

// A quote service of the test's own on 127.0.0.1 at a free port: routes go
// on `server`, then Start() serves them on a thread and points the program
// at it; Stop() (or going) points the program back at the refusing port 9.
class LocalService {
public:
    LocalService() = default;
    LocalService(const LocalService &) = delete;
    LocalService &operator=(const LocalService &) = delete;
    ~LocalService() { Stop(); }

    void Start()
    {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int tries = 0; tries < 500 && !server.is_running(); tries++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        setenv("TICKERLENS_QUOTE_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    }

    // An answer held back (AnswerGate) must be let go first.
    void Stop()
    {
        if (!thread.joinable())
            return;
        server.stop();
        thread.join();
        setenv("TICKERLENS_QUOTE_HOST", "127.0.0.1:9", 1);
    }

    httplib::Server server;
    int port = 0;

private:
    std::thread thread;
};

// Holds a service's answers back until Release(), or 20 s at most.
class AnswerGate {
public:
    void Hold()
    {
        std::unique_lock<std::mutex> lock(mutex);
        woken.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        woken.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool released = false;
};

// Answers /d/quotes.csv with a two-line table and keeps each request's query
// as it was sent (plus signs stay plus signs).
class QuoteServer {
public:
    static constexpr const char *Answer = "Symbol,Name,Price\nGOOG,Google,100.5\n";

    QuoteServer()
    {
        service.server.Get("/d/quotes.csv", [this](const httplib::Request &request, httplib::Response &response) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                size_t query = request.target.find('?');
                queries.push_back(query == std::string::npos ? "" : request.target.substr(query + 1));
            }
            response.set_content(Answer, "text/csv");
        });
        service.Start();
        port = service.port;
    }

    // Each request's query, "s=...&f=...".
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return queries;
    }

    int port = 0;

private:
    std::mutex mutex;
    std::vector<std::string> queries;
    LocalService service; // last: it stops before what its answers use goes
};
