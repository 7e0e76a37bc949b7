// The language server's features on a scratch workspace, in process: range
// edits, hover, code actions and their command, watched files, settings and
// the progress of the first analysis.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LanguageServer.h"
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

// A workspace with a.c and b.c that share a block (a.c lines 2-9, b.c 3-10)
// and a server initialized on it.
class LspSession {
public:
    // The files are written before initialize is sent, so the workspace is complete when the
    // server first hears of it. Options go in as initializationOptions, the way an editor hands
    // over its settings at the start.
    explicit LspSession(const json& capabilities = json::object(),
                        const json& options = json::object())
        : root_(std::filesystem::weakly_canonical(dir_.Path()).string()),
          server_(root_ + "/twinscope-cli",
                  [this](const std::string& line) { logged.push_back(line); }) {
        dir_.Write("a.c", "int first;\n" + Block());
        dir_.Write("b.c", "int second;\nint third;\n" + Block());
        const std::vector<json> answers = Send(Request(1, "initialize",
                                                       {{"rootUri", UriOfPath(root_)},
                                                        {"capabilities", capabilities},
                                                        {"initializationOptions", options}}));
        // at(0) throws when no answer came, so a failed start ends the test here and not at some
        // later check.
        init = answers.at(0)["result"];
    }

    // Handle waits for the analyses that are due, so what it returns holds the answer as well as
    // the diagnostics and progress that the message led to. The tests can therefore look at the
    // result at once, with no waiting of their own.
    std::vector<json> Send(const std::string& body) {
        std::vector<json> answers;
        for (const std::string& a : server_.Handle(body))
            answers.push_back(json::parse(a));
        return answers;
    }
    // Built on the resolved root, as the rootUri is, so that both name the same folder even if the
    // scratch path goes through a symbolic link. The file need not exist.
    std::string Uri(const std::string& name) const { return UriOfPath(root_ + "/" + name); }
    const ScratchDir& Dir() const { return dir_; }

    json init;  // the result of initialize
    // The server's log lines, oldest first. Declared before server_, whose callback writes here,
    // so it is still alive while the server is being destroyed.
    std::vector<std::string> logged;

private:
    // The order of these three matters: root_ is computed from dir_, and server_ is built from
    // root_. The server is also destroyed first, before its folder goes.
    ScratchDir dir_;
    std::string root_;
    LanguageServer server_;
};

// The diagnostics published for uri among answers; null when none were.
json DiagnosticsFor(const std::vector<json>& answers, const std::string& uri) {
    // Starts as null, which differs from the empty list a server publishes to clear a document.
    // Both have size 0, so a test for cleared diagnostics must compare with json::array() and not
    // look at the size.
    json found;
    for (const json& a : answers) {
        // Answers to requests have no method, so value() gives "" for them and params is not
        // touched. If a document was published more than once, the last one counts.
        if (a.value("method", "") == "textDocument/publishDiagnostics" && a["params"]["uri"] == uri)
            found = a["params"]["diagnostics"];
    }
    return found;
}

// Both numbers count from 0, while the messages and hover texts checked below count lines from 1.
json Position(int line, int character) {
    return {{"line", line}, {"character", character}};
}

json Range(int l0, int c0, int l1, int c1) {
    return {{"start", Position(l0, c0)}, {"end", Position(l1, c1)}};
}

// The changes are passed on as they are, so one call can send ranges, a whole text without a
// range, or something the server must refuse.
std::string Change(const std::string& uri, int version, json changes) {
    return Note("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                           {"contentChanges", std::move(changes)}});
}

TEST(LspFeatures, AdvertisesWhatItDoes) {
    LspSession s;
    const json& caps = s.init["capabilities"];
    // 2 is the protocol's incremental sync: the client may send ranges in place of the whole text.
    EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
    EXPECT_EQ(caps["positionEncoding"], "utf-16");
    EXPECT_EQ(caps["hoverProvider"], true);
    EXPECT_EQ(caps["codeActionProvider"]["codeActionKinds"], json({"quickfix"}));
    EXPECT_EQ(caps["executeCommandProvider"]["commands"], json({"twinscope.showCopy"}));
    // The first session offered no encodings and got the protocol's default, UTF-16; this one puts
    // utf-8 first and must get it.
    LspSession utf8(json{{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}});
    EXPECT_EQ(utf8.init["capabilities"]["positionEncoding"], "utf-8");
}

// The edits build on each other, as in an editor: each range refers to the text the accepted edits
// before it have left.
TEST(LspFeatures, RangeEditsChangeTheDiagnosticsAndTheirVersion) {
    LspSession s;
    const std::string a = s.Uri("a.c");
    ASSERT_EQ(DiagnosticsFor(s.Send(Open(a, "int first;\n" + Block())), a).size(), 1u);

    // A line put in before the copy moves it down by one.
    std::vector<json> answers =
        s.Send(Change(a, 2, {{{"range", Range(1, 0, 1, 0)}, {"text", "int x;\n"}}}));
    json diagnostics = DiagnosticsFor(answers, a);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 2);
    EXPECT_EQ(answers.back()["params"]["version"], 2);

    // A range that starts after its end is refused: nothing is analysed again.
    answers = s.Send(Change(a, 3, {{{"range", Range(3, 0, 1, 0)}, {"text", ""}}}));
    // No publication at all, not even the old diagnostics again. The text stays that of version 2,
    // and the ranges of version 4 below rely on that.
    EXPECT_TRUE(answers.empty());
    ASSERT_FALSE(s.logged.empty());
    EXPECT_NE(s.logged.back().find("refused"), std::string::npos) << s.logged.back();

    // The block deleted across its lines: the copy goes.
    answers = s.Send(Change(a, 4, {{{"range", Range(2, 5, 10, 0)}, {"text", ""}}}));
    EXPECT_EQ(DiagnosticsFor(answers, a), json::array());
}

TEST(LspFeatures, HoverListsThePlacesOfTheClass) {
    LspSession s;
    const std::string a = s.Uri("a.c");
    s.Send(Open(a, "int first;\n" + Block()));
    // Gives the bare result, which is null where there is nothing to tell.
    auto hover = [&](int line) {
        const std::vector<json> answers =
            s.Send(Request(7, "textDocument/hover",
                           {{"textDocument", {{"uri", a}}}, {"position", Position(line, 3)}}));
        return answers.at(0)["result"];
    };
    for (const int line : {1, 8}) {
        const json h = hover(line);
        EXPECT_EQ(h["contents"]["kind"], "markdown");
        EXPECT_EQ(h["contents"]["value"], "**8 lines, 2 copies**: a.c:2-9, b.c:3-10") << line;
    }
    EXPECT_EQ(hover(0), nullptr);
    EXPECT_EQ(hover(9), nullptr);
    // A document the analysis does not know, outside the workspace.
    EXPECT_EQ(s.Send(Request(8, "textDocument/hover",
                             {{"textDocument", {{"uri", "file:///elsewhere/x.c"}}},
                              {"position", Position(1, 0)}}))
                  .at(0)["result"],
              nullptr);
}

// Runs the whole exchange twice: ask for actions, send the command of the one offered, see where
// the editor is led. Only the last step depends on whether the client can show documents.
TEST(LspFeatures, CodeActionShowsTheOtherCopyThroughItsCommand) {
    for (const bool showDocument : {true, false}) {
        LspSession s(json{{"window", {{"showDocument", {{"support", showDocument}}}}}});
        const std::string a = s.Uri("a.c");
        s.Send(Open(a, "int first;\n" + Block()));
        // The range is empty, a mere cursor inside the copy, and the context holds no diagnostics:
        // the action has to come from the server's own results.
        const json actions = s.Send(Request(2, "textDocument/codeAction",
                                            {{"textDocument", {{"uri", a}}},
                                             {"range", Range(4, 0, 4, 0)},
                                             {"context", {{"diagnostics", json::array()}}}}))
                                 .at(0)["result"];
        ASSERT_EQ(actions.size(), 1u) << actions.dump();
        EXPECT_EQ(actions[0]["title"], "Show the other copy at b.c:3");
        EXPECT_EQ(actions[0]["kind"], "quickfix");
        // The command and its arguments go back unchanged, as an editor would send them, so the
        // test does not depend on what the arguments look like.
        const json& command = actions[0]["command"];
        EXPECT_EQ(command["command"], "twinscope.showCopy");

        const std::vector<json> answers =
            s.Send(Request(3, "workspace/executeCommand",
                           {{"command", command["command"]}, {"arguments", command["arguments"]}}));
        // Two messages in a fixed order: first the one that leads to the copy, then the answer to
        // request 3, whose result is null.
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[1]["id"], 3);
        EXPECT_EQ(answers[1]["result"], nullptr);
        if (showDocument) {
            EXPECT_EQ(answers[0]["method"], "window/showDocument");
            EXPECT_EQ(answers[0]["params"]["uri"], s.Uri("b.c"));
            EXPECT_EQ(answers[0]["params"]["selection"]["start"]["line"], 2);
            // showDocument is a request of the server's own, so it needs an id; a string cannot be
            // mixed up with the numbers this test uses.
            EXPECT_TRUE(answers[0]["id"].is_string());
        } else {
            // Without that support the place can only be told in words, in a notification that
            // needs no reply.
            EXPECT_EQ(answers[0]["method"], "window/showMessage");
            EXPECT_EQ(answers[0]["params"]["message"], "The other copy: b.c:3");
        }

        // No action off the copy, nor for a client that wants other kinds.
        EXPECT_EQ(s.Send(Request(4, "textDocument/codeAction",
                                 {{"textDocument", {{"uri", a}}}, {"range", Range(0, 0, 0, 3)}}))
                      .at(0)["result"],
                  json::array());
        // The cursor is on the copy again, so only the filter on kinds can explain the empty list:
        // "quickfix" is not under "refactor".
        EXPECT_EQ(s.Send(Request(5, "textDocument/codeAction",
                                 {{"textDocument", {{"uri", a}}},
                                  {"range", Range(4, 0, 4, 0)},
                                  {"context", {{"only", {"refactor"}}}}}))
                      .at(0)["result"],
                  json::array());
    }
}

// Type 3 is the protocol's "deleted". The file is removed from the disk before the server is told,
// so a new analysis finds it gone.
TEST(LspFeatures, AFileDeletedOnDiskTakesItsCopyAlong) {
    LspSession s;
    const std::string a = s.Uri("a.c");
    const std::string b = s.Uri("b.c");
    ASSERT_EQ(DiagnosticsFor(s.Send(Open(a, "int first;\n" + Block())), a).size(), 1u);
    std::filesystem::remove(s.Dir().Path() / "b.c");
    const json deleted = {{"changes", {{{"uri", b}, {"type", 3}}}}};
    // a.c itself did not change, yet its diagnostics must be cleared, since the copy they pointed
    // to is gone.
    EXPECT_EQ(DiagnosticsFor(s.Send(Note("workspace/didChangeWatchedFiles", deleted)), a),
              json::array());

    // An open document's own file goes: nothing is analysed for a file the
    // editor holds, and its text still stands for the file.
    s.Dir().Write("b.c", "int second;\nint third;\n" + Block());
    // No watched-file notice tells of the b.c written again; the document opened here brings its
    // text back. Now both files are held by the editor.
    s.Send(Open(b, "int second;\nint third;\n" + Block()));
    std::filesystem::remove(s.Dir().Path() / "a.c");
    EXPECT_TRUE(
        s.Send(Note("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", a}, {"type", 3}}}}}))
            .empty());
    // The last notice led to no analysis, so this edit of b.c is needed to start one and show what
    // became of a.c.
    const std::vector<json> answers =
        s.Send(Change(b, 2, {{{"range", Range(0, 0, 0, 0)}, {"text", "int x;\n"}}}));
    const json diagnostics = DiagnosticsFor(answers, b);
    ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
    // a.c is no longer on disk, yet it is still named as the other place: its open text took part.
    EXPECT_EQ(diagnostics[0]["message"], "8 lines also at a.c:2");
}

TEST(LspFeatures, SettingsChangeTheAnalysis) {
    LspSession s;
    const std::string a = s.Uri("a.c");
    ASSERT_EQ(DiagnosticsFor(s.Send(Open(a, "int first;\n" + Block())), a).size(), 1u);
    // Returns what the server sent after the new settings. An empty list means that no diagnostics
    // were published, which is how the refused and the foreign settings below are told from those
    // taken.
    auto configure = [&](json settings) {
        return s.Send(
            Note("workspace/didChangeConfiguration", {{"settings", std::move(settings)}}));
    };
    // The shared block has 8 lines, fewer than 20, so it no longer counts as a copy.
    EXPECT_EQ(DiagnosticsFor(configure({{"threshold", 20}}), a), json::array());
    // A value of the wrong type, or one the analysis refuses: the settings stay.
    EXPECT_TRUE(configure({{"threshold", "many"}}).empty());
    // Options may stand at the top, as above, or under "twinscope". The 1 has the right type but
    // is refused by the analysis, hence the "not taken" in the log.
    EXPECT_TRUE(configure({{"twinscope", {{"threshold", 1}}}}).empty());
    EXPECT_NE(s.logged.back().find("not taken"), std::string::npos) << s.logged.back();
    // Settings of other servers change nothing.
    EXPECT_TRUE(configure({{"clangd", {{"threshold", 2}}}}).empty());
    // Settings of null are allowed and must not be read as a wish to reset the options.
    EXPECT_TRUE(configure(nullptr).empty());
    // null takes the option back.
    EXPECT_EQ(DiagnosticsFor(configure({{"twinscope", {{"threshold", nullptr}}}}), a).size(), 1u);
    // The comment rules by name, as --lang takes them.
    EXPECT_TRUE(configure({{"lang", 3}}).empty());
    EXPECT_NE(s.logged.back().find("lang"), std::string::npos) << s.logged.back();
    EXPECT_TRUE(configure({{"lang", "klingon"}}).empty());
    EXPECT_NE(s.logged.back().find("not taken"), std::string::npos) << s.logged.back();
    // Remembers where the log stands, so that the loop judges only lines written for the next
    // call; earlier refusals have left "not taken" in it.
    const std::size_t logged = s.logged.size();
    configure({{"lang", "none"}});
    for (std::size_t k = logged; k < s.logged.size(); ++k)
        EXPECT_EQ(s.logged[k].find("not taken"), std::string::npos) << s.logged[k];
    // Threads: a whole number the analysis takes; the findings stay.
    EXPECT_TRUE(configure({{"jobs", "all"}}).empty());
    // A number, but not one the analysis can work with: it gets past the check of the type and is
    // refused later, like the threshold of 1.
    EXPECT_TRUE(configure({{"jobs", 0}}).empty());
    EXPECT_NE(s.logged.back().find("not taken"), std::string::npos) << s.logged.back();
    const std::size_t beforeJobs = s.logged.size();
    configure({{"jobs", 1}});
    for (std::size_t k = beforeJobs; k < s.logged.size(); ++k)
        EXPECT_EQ(s.logged[k].find("not taken"), std::string::npos) << s.logged[k];
    // With b.c left out, a.c has nothing to share its block with.
    EXPECT_EQ(DiagnosticsFor(configure({{"exclude", {"b.c"}}}), a), json::array());
}

TEST(LspFeatures, ShapeCopiesSayWhatWasRenamed) {
    // Lines of different shapes, so that only the whole block is a copy.
    auto block = [](const std::string& name) {
        // Seven lines in which just the one variable has a different name from copy to copy, so
        // exactly one renaming can be reported.
        return "int sum_of(int *values, int count) {\n"
               "    int " +
               name +
               " = 0;\n"
               "    for (int i = 0; i < count; ++i) { " +
               name +
               " += values[i] * 2 + 1; }\n"
               "    if (" +
               name + " > 100 && count < 10) return " + name +
               " - 100;\n"
               "    while (" +
               name + " % 7 != 0) { " + name + " = " + name +
               " + count / 3; }\n"
               "    return " +
               name +
               " * (count + 1) - values[0];\n"
               "}\n";
    };
    // The threshold is below the 7 lines of the block, and minTokens is 0 so that a count of
    // tokens cannot rule it out.
    LspSession s(json::object(), {{"shape", true}, {"threshold", 3}, {"minTokens", 0}});
    // Replaces the a.c written by the constructor. It is never opened, so its text comes from the
    // disk, whereas b.c is analysed from the text opened below.
    s.Dir().Write("a.c", "int first;\n" + block("total"));
    const std::string b = s.Uri("b.c");
    const json diagnostics =
        DiagnosticsFor(s.Send(Open(b, "char *second = 0;\n" + block("acc"))), b);
    ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
    EXPECT_EQ(diagnostics[0]["message"], "7 lines also at a.c:2 (renamed: total \u2192 acc)");
}

TEST(LspFeatures, TheFirstAnalysisShowsItsProgressAndWatchersAreRegistered) {
    LspSession s(json{{"window", {{"workDoneProgress", true}}},
                      {"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}});
    // Both requests depend on capabilities the client has declared, one for the progress and one
    // for the watchers; the session without them at the end of the next test gets neither.
    const std::vector<json> asked = s.Send(Note("initialized"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0]["method"], "window/workDoneProgress/create");
    EXPECT_EQ(asked[1]["method"], "client/registerCapability");
    EXPECT_EQ(asked[1]["params"]["registrations"][0]["method"], "workspace/didChangeWatchedFiles");
    // The answer to the progress's creation may come after the first analysis.
    s.Send(json{{"jsonrpc", "2.0"}, {"id", asked[1]["id"]}, {"result", nullptr}}.dump());

    const std::string a = s.Uri("a.c");
    const std::vector<json> answers = s.Send(Open(a, "int first;\n" + Block()));
    ASSERT_GE(answers.size(), 4u);
    const json token = asked[0]["params"]["token"];
    // Everything but the last message is progress and has the token the server announced; the last
    // is the publication. k + 1 is compared, not size() - 1, so that a short list cannot wrap the
    // unsigned number.
    for (std::size_t k = 0; k + 1 < answers.size(); ++k) {
        EXPECT_EQ(answers[k]["method"], "$/progress") << k;
        EXPECT_EQ(answers[k]["params"]["token"], token) << k;
    }
    EXPECT_EQ(answers.front()["params"]["value"]["kind"], "begin");
    EXPECT_EQ(answers.front()["params"]["value"]["percentage"], 0);
    // Steps between begin and end: of the files read, their percentage
    // growing, then of the phases after them.
    int percentage = 0;
    std::vector<std::string> messages;
    // Leaves out the begin at the front and the end and the publication at the back. With the
    // three steps expected below there are six answers, and k goes from 1 to 3.
    for (std::size_t k = 1; k + 2 < answers.size(); ++k) {
        const json& step = answers[k]["params"]["value"];
        EXPECT_EQ(step["kind"], "report") << k;
        ASSERT_TRUE(step["percentage"].is_number_integer()) << step.dump();
        const std::string message = step["message"].get<std::string>();
        // Steps that count files must raise the percentage; the phases after them may stay at the
        // same value but never fall back.
        if (message.ends_with(" of 2 files")) {
            EXPECT_GT(step["percentage"].get<int>(), percentage) << step.dump();
        }
        EXPECT_GE(step["percentage"].get<int>(), percentage) << step.dump();
        EXPECT_LE(step["percentage"].get<int>(), 100) << step.dump();
        percentage = step["percentage"].get<int>();
        messages.push_back(message);
    }
    // The second file gets no step of its own: after "1 of 2 files" the next phase follows at
    // once.
    EXPECT_EQ(messages, (std::vector<std::string>{"1 of 2 files", "translating 2 files",
                                                  "grouping the copies"}));
    // The last but one, as the diagnostics come after the progress has ended.
    const json& end = answers[answers.size() - 2]["params"]["value"];
    EXPECT_EQ(end["kind"], "end");
    EXPECT_EQ(end["message"], "2 files, 1 duplicated block");
    EXPECT_EQ(answers.back()["method"], "textDocument/publishDiagnostics");
    // Only the first analysis.
    EXPECT_EQ(s.Send(Change(a, 2, {{{"text", "int first;\n"}}})).size(), 1u);
}

TEST(LspFeatures, NoProgressWhenTheClientRefusesItOrCannot) {
    LspSession refused(json{{"window", {{"workDoneProgress", true}}}});
    const std::vector<json> asked = refused.Send(Note("initialized"));
    // Only the progress is asked for, since this client did not offer to register watchers.
    ASSERT_EQ(asked.size(), 1u);
    refused.Send(json{{"jsonrpc", "2.0"},
                      {"id", asked[0]["id"]},
                      {"error", {{"code", -32603}, {"message", "no"}}}}
                     .dump());
    // The error given to the creation must keep all progress back, so the first analysis yields
    // its diagnostics alone.
    EXPECT_EQ(refused.Send(Open(refused.Uri("a.c"), "int first;\n" + Block())).size(), 1u);
    LspSession plain;
    EXPECT_TRUE(plain.Send(Note("initialized")).empty());
    EXPECT_EQ(plain.Send(Open(plain.Uri("a.c"), "int first;\n" + Block())).size(), 1u);
}

// Each message is well-formed JSON with bad or missing params. As notifications have no answer,
// the log is the only place where the refusal can show.
TEST(LspFeatures, MalformedNotificationsAreLoggedAndPassedOver) {
    const std::string a = "file:///w/a.c";
    const struct Case {
        const char* what;
        std::string message;
    } cases[] = {
        {"changes that are no list",
         Note("textDocument/didChange",
              {{"textDocument", {{"uri", "A"}}}, {"contentChanges", "x"}})},
        {"watched files without changes", Note("workspace/didChangeWatchedFiles")},
        {"a watched file of no known change",
         Note("workspace/didChangeWatchedFiles", {{"changes", {{{"uri", a}, {"type", 7}}}}})},
        {"a watched file without a URI",
         Note("workspace/didChangeWatchedFiles", {{"changes", {{{"type", 1}}}}})},
        {"settings of the wrong type",
         Note("workspace/didChangeConfiguration", {{"settings", {{"shape", "yes"}}}})},
        {"patterns of the wrong type",
         Note("workspace/didChangeConfiguration", {{"settings", {{"include", {{"x", 1}}}}}})},
    };
    for (const auto& c : cases) {
        // A new session for each case, with a document open and analysed, so that an analysis
        // started by mistake would show up as a publication.
        LspSession s;
        const std::string uri = s.Uri("a.c");
        s.Send(Open(uri, "int first;\n" + Block()));
        std::string message = c.message;
        // The URI depends on the session's scratch folder and is not known when the table is
        // built, so the row has "A" in its place. The 3 is the length of "A" with its quotes;
        // dump() puts the new quotes in.
        if (const auto at = message.find("\"A\""); at != std::string::npos)
            message.replace(at, 3, json(uri).dump());
        const std::size_t before = s.logged.size();
        EXPECT_TRUE(s.Send(message).empty()) << c.what;
        // The log may already hold lines from the start of the session, so it has to grow; not
        // being empty would prove nothing.
        EXPECT_GT(s.logged.size(), before) << c.what;
    }
}

}  // namespace
}  // namespace twinscope::cli
