// The language server analyses on its worker while the loop answers: a test
// hook holds each analysis until the test lets it go, and counts them.
// Also the open documents that no file on disk holds.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LanguageServer.h"
#include "cli/LspFraming.h"
#include "cli/LspWorkspace.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/LspMessages.h"

namespace twinscope::cli {
namespace {

using clitest::ScratchDir;
using lsptest::Block;
using lsptest::Note;
using lsptest::Open;
using lsptest::Request;
using nlohmann::json;

// Holds the analyses at their start while closed; counts them.
class Gate {
public:
    void Pass() {
        std::unique_lock lock(mutex_);
        ++runs_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Until the count-th analysis has come to the gate.
    void WaitForRun(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return runs_ >= count; });
    }
    int Runs() {
        const std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int runs_ = 0;
};

// a.c and b.c share a block (a.c lines 2-9, b.c 3-10); the server's
// analyses pass through gate, which is closed at first.
class HeldSession {
public:
    HeldSession()
        : root_(std::filesystem::weakly_canonical(dir_.Path()).string()),
          server_(root_ + "/twinscope-cli", [](const std::string&) {}) {
        dir_.Write("a.c", "int first;\n" + Block());
        dir_.Write("b.c", "int second;\nint third;\n" + Block());
        server_.BeforeEachAnalysis([this] { gate.Pass(); });
        Receive(Request(1, "initialize", {{"rootUri", UriOfPath(root_)}}));
    }
    ~HeldSession() { gate.Open(); }  // before the server joins its worker

    std::vector<json> Receive(const std::string& body) { return Parsed(server_.Receive(body)); }
    // Waits for the analyses due (Handle of a notification that does nothing).
    std::vector<json> Settle() { return Parsed(server_.Handle(Note("$/cancelRequest"))); }
    std::string Uri(const std::string& name) const { return UriOfPath(root_ + "/" + name); }
    LanguageServer& Server() { return server_; }

    Gate gate;  // made before the server, whose worker waits in it, and gone after it

private:
    static std::vector<json> Parsed(const std::vector<std::string>& bodies) {
        std::vector<json> messages;
        for (const std::string& body : bodies)
            messages.push_back(json::parse(body));
        return messages;
    }

    ScratchDir dir_;
    std::string root_;
    LanguageServer server_;
};

// The params of the diagnostics published for uri, in order.
std::vector<json> Published(const std::vector<json>& messages, const std::string& uri) {
    std::vector<json> published;
    for (const json& m : messages) {
        if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri)
            published.push_back(m["params"]);
    }
    return published;
}

std::string Change(const std::string& uri, int version, const std::string& text) {
    return Note("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                           {"contentChanges", {{{"text", text}}}}});
}

std::string Hover(int id, const std::string& uri, int line) {
    return Request(
        id, "textDocument/hover",
        {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", 0}}}});
}

TEST(LspBackground, RequestsAreAnsweredFromTheLastResultsWhileAnAnalysisRuns) {
    HeldSession s;
    const std::string a = s.Uri("a.c");
    EXPECT_TRUE(s.Receive(Open(a, "int first;\n" + Block())).empty());
    s.gate.WaitForRun(1);
    // Nothing has finished yet: no copies known, no diagnostics to take.
    std::vector<json> answers = s.Receive(Hover(2, a, 4));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["id"], 2);
    EXPECT_EQ(answers[0]["result"], nullptr);
    answers = s.Receive(Request(3, "textDocument/codeAction",
                                {{"textDocument", {{"uri", a}}},
                                 {"range",
                                  {{"start", {{"line", 4}, {"character", 0}}},
                                   {"end", {{"line", 4}, {"character", 0}}}}}}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"], json::array());
    EXPECT_TRUE(s.Server().TakeFinished().empty());

    s.gate.Open();
    ASSERT_EQ(Published(s.Settle(), a).size(), 1u);
    // The next analysis may run at once (the gate is open); till it has
    // been taken the hover tells the last results, after it the new ones.
    s.Receive(Change(a, 2, "int x;\nint first;\n" + Block()));
    EXPECT_EQ(s.Receive(Hover(4, a, 4)).at(0)["result"]["contents"]["value"],
              "**8 lines, 2 copies**: a.c:2-9, b.c:3-10");
    ASSERT_EQ(Published(s.Settle(), a).size(), 1u);
    EXPECT_EQ(s.Receive(Hover(5, a, 4)).at(0)["result"]["contents"]["value"],
              "**8 lines, 2 copies**: a.c:3-10, b.c:3-10");
    EXPECT_EQ(s.gate.Runs(), 2);
}

TEST(LspBackground, ABurstOfChangesCostsTwoAnalysesPublishedInOrder) {
    HeldSession s;
    const std::string a = s.Uri("a.c");
    const std::string b = s.Uri("b.c");
    s.Receive(Open(a, "int first;\n" + Block()));
    s.gate.WaitForRun(1);
    // Typing while the first analysis runs; the last text has no copy.
    std::vector<json> meanwhile;
    auto receive = [&](const std::string& body) {
        for (json& m : s.Receive(body))
            meanwhile.push_back(std::move(m));
    };
    for (int version = 2; version <= 12; ++version)
        receive(Change(a, version, "int first;\n" + Block().substr(static_cast<size_t>(version))));
    receive(Open(b, "int second;\nint third;\n" + Block()));
    receive(Change(a, 13, "int first;\n"));
    EXPECT_TRUE(meanwhile.empty());
    EXPECT_EQ(s.gate.Runs(), 1);

    s.gate.Open();
    const std::vector<json> messages = s.Settle();
    EXPECT_EQ(s.gate.Runs(), 2);
    // The first analysis's results for the version it saw, then the last's.
    const std::vector<json> ofA = Published(messages, a);
    ASSERT_EQ(ofA.size(), 2u);
    EXPECT_EQ(ofA[0]["version"], 1);
    EXPECT_EQ(ofA[0]["diagnostics"].size(), 1u);
    EXPECT_EQ(ofA[1]["version"], 13);
    EXPECT_EQ(ofA[1]["diagnostics"], json::array());
    // b.c was opened after the first analysis began: only the second tells.
    const std::vector<json> ofB = Published(messages, b);
    ASSERT_EQ(ofB.size(), 1u);
    EXPECT_EQ(ofB[0]["diagnostics"], json::array());
}

TEST(LspBackground, ShutdownWaitsForTheAnalysesAndExitEndsWithOneHeld) {
    {
        HeldSession s;
        const std::string a = s.Uri("a.c");
        s.Receive(Open(a, "int first;\n" + Block()));
        s.Receive(Change(a, 2, "int first;\n" + Block("delta")));
        // The analyses go once shutdown has begun to wait for them.
        std::jthread opener([&] {
            s.gate.WaitForRun(1);
            s.gate.Open();
        });
        const std::vector<json> answers = s.Receive(Request(9, "shutdown"));
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.back()["id"], 9);
        const std::vector<json> ofA = Published(answers, a);
        ASSERT_EQ(ofA.size(), 2u);
        EXPECT_EQ(ofA.back()["version"], 2);
        EXPECT_EQ(s.gate.Runs(), 2);
        EXPECT_TRUE(s.Receive(Note("exit")).empty());
        EXPECT_EQ(s.Server().ExitStatus(), 0);
    }
    {
        // exit while an analysis is held: no answer is waited for; the
        // worker, let go as the session ends, drops it and is joined.
        HeldSession s;
        s.Receive(Open(s.Uri("a.c"), "int first;\n" + Block()));
        s.gate.WaitForRun(1);
        EXPECT_TRUE(s.Receive(Note("exit")).empty());
        EXPECT_TRUE(s.Server().Exited());
        EXPECT_EQ(s.Server().ExitStatus(), 1);
    }
}

TEST(LspBackground, ExitCancelsTheAnalysisThatRunsAndStartsNoneDue) {
    HeldSession s;
    const std::string a = s.Uri("a.c");
    s.Receive(Open(a, "int first;\n" + Block()));
    s.gate.WaitForRun(1);
    s.Receive(Change(a, 2, "int first;\n" + Block("delta")));  // one more due
    EXPECT_TRUE(s.Receive(Note("exit")).empty());
    s.gate.Open();
    // The analysis let go stops at its first question: it publishes nothing.
    EXPECT_TRUE(Published(s.Settle(), a).empty());
    EXPECT_EQ(s.gate.Runs(), 1);
    EXPECT_EQ(s.Server().ExitStatus(), 1);
}

TEST(LspBackground, TheProcessEndsWithAnalysesDue) {
    // exit, or the client gone, right after changes that start analyses.
    ScratchDir dir;
    dir.Write("a.c", "int first;\n" + Block());
    dir.Write("b.c", "int second;\nint third;\n" + Block());
    const std::string root = std::filesystem::weakly_canonical(dir.Path()).string();
    const std::string a = UriOfPath(root + "/a.c");
    std::string opened = FrameOf(Request(1, "initialize", {{"rootUri", UriOfPath(root)}})) +
                         FrameOf(Note("initialized")) + FrameOf(Open(a, "int first;\n" + Block()));
    for (int version = 2; version < 40; ++version) {
        opened += FrameOf(
            Change(a, version, "int first;\n" + Block().substr(static_cast<size_t>(version))));
    }
    const struct Case {
        const char* what;
        std::string input;
        int status;
        bool diagnostics;  // the last analysis's are sure to be sent
    } cases[] = {
        {"exit", opened + FrameOf(Note("exit")), 1, false},
        {"the end of the input", opened, 1, false},
        {"shutdown, then exit", opened + FrameOf(Request(2, "shutdown")) + FrameOf(Note("exit")), 0,
         true},
    };
    for (const auto& c : cases) {
        clitest::RunSetup setup;
        setup.stdinBytes = c.input;
        const clitest::CliResult run = clitest::RunCli({"--lsp"}, dir.Path(), setup);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        if (c.diagnostics) {
            FrameReader reader;
            reader.Feed(run.out);
            json last;
            while (auto frame = reader.Next()) {
                const json m = json::parse(frame->body);
                if (m.value("method", "") == "textDocument/publishDiagnostics")
                    last = m["params"];
            }
            EXPECT_EQ(last["version"], 39) << c.what << ": " << run.out;
        }
    }
}

TEST(LspBackground, AnOpenDocumentThatNoFileHoldsIsAnalysedFromItsText) {
    ScratchDir outside;
    const std::string elsewhere =
        std::filesystem::weakly_canonical(outside.Path()).string() + "/new.c";
    const struct Case {
        const char* what;
        std::string name;  // in the workspace, unless absolute
        std::size_t diagnostics;
    } cases[] = {
        {"a new file", "new.c", 1},
        {"a new file in a new folder", "sub/new.c", 1},
        {"a name of no known language", "new.unknown-language", 0},
        {"outside the workspace", elsewhere, 0},
    };
    for (const auto& c : cases) {
        HeldSession s;
        s.gate.Open();
        const std::string uri = c.name.starts_with("/") ? UriOfPath(c.name) : s.Uri(c.name);
        s.Receive(Open(uri, "int pasted;\nint here;\nint too;\n" + Block()));
        const std::vector<json> ofNew = Published(s.Settle(), uri);
        ASSERT_EQ(ofNew.size(), 1u) << c.what;
        ASSERT_EQ(ofNew[0]["diagnostics"].size(), c.diagnostics) << c.what;
        if (c.diagnostics > 0) {
            EXPECT_EQ(ofNew[0]["diagnostics"][0]["message"],
                      "8 lines also at a.c:2 and 1 more place")
                << c.what;
        }
    }
}

}  // namespace
}  // namespace twinscope::cli
