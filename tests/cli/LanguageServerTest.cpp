/*
 * Checks the language server at three depths: messages handed to Handle in process, the plain
 * functions for URIs and diagnostics, and whole runs of the program with --lsp. The in-process
 * tests read the answers Handle returns, so they need no framing. The whole runs feed a framed
 * session to standard input at once, unpack the output with MessagesOf and pick out one document's
 * diagnostics with DiagnosticsSent. Whether shutdown was seen before the end decides the exit
 * status.
 */
#include "cli/LanguageServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/LspFraming.h"
#include "cli/LspWorkspace.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/LspMessages.h"

namespace twinscope::cli {
namespace {

using clitest::ScratchDir;
using nlohmann::json;

using lsptest::Block;
using lsptest::Note;
using lsptest::Request;

// The earlier messages of a case only bring the server to the state in which the last one is
// wrong, and only the last one's answer is checked. "a request after shutdown" sends initialize
// and shutdown first, so it is the second shutdown that must get -32600.
TEST(LanguageServer, AnswersProtocolErrorsAndGoesOn) {
    struct Case {
        const char* what;
        std::vector<std::string> messages;
        int code;  // of the last answer's error
    } cases[] = {
        {"a request before initialize", {Request(1, "shutdown")}, -32002},
        {"no JSON", {"{\"jsonrpc\": "}, -32700},
        {"no method", {"[1, 2]"}, -32600},
        {"an unknown method",
         {Request(1, "initialize"), Request(2, "textDocument/definition")},
         -32601},
        {"a second initialize", {Request(1, "initialize"), Request(2, "initialize")}, -32600},
        {"a request after shutdown",
         {Request(1, "initialize"), Request(2, "shutdown"), Request(3, "shutdown")},
         -32600},
        {"a field of the wrong type",
         {Request(1, "initialize", {{"initializationOptions", {{"threshold", "seven"}}}})},
         -32602},
        {"patterns of the wrong type",
         {Request(1, "initialize", {{"initializationOptions", {{"exclude", {"a", 1}}}}})},
         -32602},
        {"a hover before initialize", {Request(1, "textDocument/hover")}, -32002},
        {"a hover without a position",
         {Request(1, "initialize"),
          Request(2, "textDocument/hover", {{"textDocument", {{"uri", "file:///w/a.c"}}}})},
         -32602},
        {"a hover on a line that is no number",
         {Request(1, "initialize"), Request(2, "textDocument/hover",
                                            {{"textDocument", {{"uri", "file:///w/a.c"}}},
                                             {"position", {{"line", "one"}, {"character", 0}}}})},
         -32602},
        {"params that are no object",
         {Request(1, "initialize"),
          json{{"jsonrpc", "2.0"}, {"id", 2}, {"method", "textDocument/hover"}, {"params", 5}}
              .dump()},
         -32602},
        {"a code action without a range",
         {Request(1, "initialize"),
          Request(2, "textDocument/codeAction", {{"textDocument", {{"uri", "file:///w/a.c"}}}})},
         -32602},
        {"a code action on a negative character",
         {Request(1, "initialize"), Request(2, "textDocument/codeAction",
                                            {{"textDocument", {{"uri", "file:///w/a.c"}}},
                                             {"range",
                                              {{"start", {{"line", 0}, {"character", -1}}},
                                               {"end", {{"line", 0}, {"character", 0}}}}}})},
         -32602},
        {"an unknown command",
         {Request(1, "initialize"),
          Request(2, "workspace/executeCommand", {{"command", "rm"}, {"arguments", {"-rf"}}})},
         -32602},
        {"a command without its location",
         {Request(1, "initialize"),
          Request(2, "workspace/executeCommand", {{"command", "twinscope.showCopy"}})},
         -32602},
        {"a copy outside the workspace",
         {Request(1, "initialize", {{"rootUri", "file:///w"}}),
          Request(2, "workspace/executeCommand",
                  {{"command", "twinscope.showCopy"},
                   {"arguments",
                    {{{"uri", "file:///etc/passwd"},
                      {"range",
                       {{"start", {{"line", 0}, {"character", 0}}},
                        {"end", {{"line", 1}, {"character", 0}}}}}}}}})},
         -32602},
        {"a copy of another scheme",
         {Request(1, "initialize", {{"rootUri", "file:///w"}}),
          Request(2, "workspace/executeCommand",
                  {{"command", "twinscope.showCopy"},
                   {"arguments",
                    {{{"uri", "https://w/a.c"},
                      {"range",
                       {{"start", {{"line", 0}, {"character", 0}}},
                        {"end", {{"line", 1}, {"character", 0}}}}}}}}})},
         -32602},
    };
    for (const auto& c : cases) {
        // A server remembers initialize from one message to the next, so sharing one across cases
        // would turn the next case's initialize into a second one and change its error code.
        LanguageServer server("twinscope-cli", [](const std::string&) {});
        std::vector<std::string> answers;
        for (const auto& m : c.messages)
            answers = server.Handle(m);
        ASSERT_EQ(answers.size(), 1u) << c.what;
        const json answer = json::parse(answers.front());
        EXPECT_EQ(answer["error"]["code"], c.code) << c.what << ": " << answers.front();
        // An error is an answer, not an end: the server must still be running, even after input
        // that does not parse.
        EXPECT_FALSE(server.Exited()) << c.what;
    }
}

// Plays the same session with and without a shutdown before exit; exit itself is a notification
// and gets no answer.
TEST(LanguageServer, ExitStatusSaysWhetherShutdownCameFirst) {
    for (const bool shutdownFirst : {false, true}) {
        LanguageServer server("twinscope-cli", [](const std::string&) {});
        server.Handle(Request(1, "initialize"));
        if (shutdownFirst)
            server.Handle(Request(2, "shutdown"));
        EXPECT_TRUE(server.Handle(Note("exit")).empty());
        EXPECT_TRUE(server.Exited());
        EXPECT_EQ(server.ExitStatus(), shutdownFirst ? 0 : 1);
    }
}

// Paths are percent-encoded in URIs: a "#" has to become %23, since a bare one would start the
// URI's fragment. Only an empty host or localhost counts as this machine; another host or scheme
// gives nullopt.
TEST(LspUris, PathsGoThereAndBack) {
    EXPECT_EQ(PathOfUri("file:///tmp/a%20b/c%23.c"), "/tmp/a b/c#.c");
    EXPECT_EQ(PathOfUri("file://localhost/x.c"), "/x.c");
    EXPECT_EQ(PathOfUri("file://elsewhere/x.c"), std::nullopt);
    EXPECT_EQ(PathOfUri("untitled:Untitled-1"), std::nullopt);
    // %00 would decode to a NUL byte, which ends a path early in system calls, so the whole URI is
    // refused.
    EXPECT_EQ(PathOfUri("file:///a%00b"), std::nullopt);
    EXPECT_EQ(UriOfPath("/tmp/a b/c#.c"), "file:///tmp/a%20b/c%23.c");
    EXPECT_EQ(PathOfUri(UriOfPath("/tmp/ü x%.c")), "/tmp/ü x%.c");
}

// Asks for the diagnostics of a.c from two classes built by hand. The first has one copy there and
// the second two, which makes three diagnostics, in the order of the classes and their copies.
TEST(LspDiagnostics, OneForEachCopyInTheDocumentWithTheOthersCapped) {
    WorkspaceClones clones;
    clones.files = {"/w/a.c", "/w/sub/b.c", "/elsewhere/c.c"};
    auto place = [](int file, int first, int last) {
        ClonePlace p;
        p.file = p.lastFile = file;
        p.firstLine = first;
        p.lastLine = last;
        return p;
    };
    CloneClassPlaces many;
    many.length = 3;
    many.copies.push_back(place(1, 40, 42));
    many.copies.push_back(place(0, 10, 12));
    // Adds spans from 100-102 up to 330-332. With the copies in b.c and a.c the class has 26; seen
    // from a.c, 25 are others, so the message names one and counts 24 more.
    for (int k = 0; k < 24; ++k)
        many.copies.push_back(place(2, 100 + 10 * k, 102 + 10 * k));
    CloneClassPlaces twice;  // both copies in a.c, one of them unknown elsewhere
    twice.length = 1;
    twice.copies = {place(0, 1, 1), place(0, 5, 5), place(-1, 0, 0)};
    clones.classes = {many, twice};

    const json a = DiagnosticsOf(clones, "/w/a.c", "/w");
    ASSERT_EQ(a.size(), 3u) << a.dump();
    EXPECT_EQ(a[0]["message"], "3 lines also at sub/b.c:40 and 24 more places");
    EXPECT_EQ(a[0]["relatedInformation"].size(), kMaxRelatedCopies);
    EXPECT_EQ(a[0]["relatedInformation"][1]["location"]["uri"], "file:///elsewhere/c.c");
    // The copy with file -1 has no path to show and is left out of the count too, or the message
    // would mention one more place.
    EXPECT_EQ(a[1]["message"], "1 line also at a.c:5");
    EXPECT_EQ(a[2]["message"], "1 line also at a.c:1");
    EXPECT_EQ(a[2]["range"]["start"]["line"], 4);
    EXPECT_EQ(a[2]["range"]["end"]["line"], 5);
    EXPECT_EQ(DiagnosticsOf(clones, "/w/none.c", "/w"), json::array());
}

// The bodies of the framed messages in bytes.
std::vector<json> MessagesOf(const std::string& bytes) {
    FrameReader reader;
    reader.Feed(bytes);
    std::vector<json> messages;
    while (auto frame = reader.Next()) {
        // EXPECT rather than ASSERT, because GoogleTest's fatal checks only compile in functions
        // that return void.
        EXPECT_TRUE(frame->error.empty()) << frame->error;
        messages.push_back(json::parse(frame->body));
    }
    EXPECT_FALSE(reader.Pending());
    return messages;
}

// Collects the diagnostics arrays published for one document in the order sent. Each publication
// replaces the one before, so the last entry is what an editor is left showing. URIs are compared
// as text, so callers build them with UriOfPath.
std::vector<json> DiagnosticsSent(const std::vector<json>& messages, const std::string& uri) {
    std::vector<json> sent;
    for (const auto& m : messages) {
        // Answers have no method, so value() supplies an empty one, and the && then stops before
        // the const lookup of params, which needs the key to exist.
        if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri)
            sent.push_back(m["params"]["diagnostics"]);
    }
    return sent;
}

// a.c and b.c share a block on disk. The didChange takes it out of a.c and the didClose drops
// c.c's unsaved copy, which leaves b.c without a partner, so all three must end with no
// diagnostics.
TEST(LanguageServerRun, DiagnosesACopyAndClearsItWhenTheCopyGoes) {
    ScratchDir dir;
    const std::string root = dir.Path().string();
    dir.Write("a.c", "int first;\n" + Block());
    dir.Write("b.c", "int second;\nint third;\n" + Block());
    dir.Write("c.c", "int alone;\n");
    const std::string a = UriOfPath(root + "/a.c");
    const std::string b = UriOfPath(root + "/b.c");
    const std::string c = UriOfPath(root + "/c.c");
    auto open = [](const std::string& uri, const std::string& text) {
        return Note("textDocument/didOpen",
                    {{"textDocument",
                      {{"uri", uri}, {"languageId", "c"}, {"version", 1}, {"text", text}}}});
    };
    std::string input;
    // The messages go in as one stream, so none waits for an analysis to finish. The shutdown
    // before exit is what makes the status 0.
    for (const std::string& m : {
             Request(1, "initialize",
                     {{"rootUri", UriOfPath(root)}, {"capabilities", json::object()}}),
             Note("initialized"),
             open(a, "int first;\n" + Block()),
             open(b, "int second;\nint third;\n" + Block()),
             // The unsaved text of c.c holds a third copy, the file on disk none.
             open(c, "int alone;\n" + Block()),
             Note("textDocument/didChange", {{"textDocument", {{"uri", a}, {"version", 2}}},
                                             {"contentChanges", {{{"text", "int first;\n"}}}}}),
             Note("textDocument/didClose", {{"textDocument", {{"uri", c}}}}),
             Request(2, "shutdown"),
             Note("exit"),
         }) {
        input += FrameOf(m);
    }
    clitest::RunSetup setup;
    setup.stdinBytes = input;
    const clitest::CliResult run = clitest::RunCli({"--lsp"}, dir.Path(), setup);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<json> messages = MessagesOf(run.out);
    ASSERT_FALSE(messages.empty());
    // 2 is incremental sync in the protocol. A change without a range, like the one sent above,
    // still replaces the whole text.
    EXPECT_EQ(messages.front()["result"]["capabilities"]["textDocumentSync"]["change"], 2);

    // The changes come faster than they are analysed: the first analysis
    // sees a.c alone open (b.c on disk); those that follow take the changes
    // that came meanwhile together, so only the first and the last
    // diagnostics of each document are sure.
    const std::vector<json> ofA = DiagnosticsSent(messages, a);
    ASSERT_GE(ofA.size(), 2u) << run.out;
    ASSERT_EQ(ofA[0].size(), 1u);
    const json& first = ofA[0][0];
    EXPECT_EQ(first["message"], "8 lines also at b.c:3");
    EXPECT_EQ(first["severity"], 3);
    EXPECT_EQ(first["code"], "duplicate-block");
    EXPECT_EQ(first["source"], "twinscope");
    EXPECT_EQ(first["range"]["start"]["line"], 1);
    EXPECT_EQ(first["range"]["end"]["line"], 9);
    ASSERT_EQ(first["relatedInformation"].size(), 1u);
    EXPECT_EQ(first["relatedInformation"][0]["location"]["uri"], b);
    EXPECT_EQ(first["relatedInformation"][0]["location"]["range"]["start"]["line"], 2);
    EXPECT_EQ(ofA.back(), json::array());
    // b.c's copy goes with a.c's; c.c's unsaved one goes as it closes
    // (cleared when it was ever shown).
    const std::vector<json> ofB = DiagnosticsSent(messages, b);
    ASSERT_FALSE(ofB.empty()) << run.out;
    EXPECT_EQ(ofB.back(), json::array());
    const std::vector<json> ofC = DiagnosticsSent(messages, c);
    if (!ofC.empty()) {
        EXPECT_EQ(ofC.back(), json::array());
    }
}

// No exit message is sent here, so the end of the input must end the program. The status follows
// the same rule as for exit: 0 after a shutdown, 1 without.
TEST(LanguageServerRun, EndsAtTheEndOfTheInputAndOnABrokenStream) {
    ScratchDir dir;
    struct Case {
        const char* what;
        std::string input;
        int status;
    } cases[] = {
        {"nothing at all", "", 1},
        {"shutdown, then the end",
         FrameOf(Request(1, "initialize")) + FrameOf(Request(2, "shutdown")), 0},
        {"a header without a length", FrameOf(Request(1, "initialize")) + "Junk\r\n\r\n", 1},
    };
    for (const auto& c : cases) {
        clitest::RunSetup setup;
        setup.stdinBytes = c.input;
        const clitest::CliResult run = clitest::RunCli({"--lsp"}, dir.Path(), setup);
        // The last case breaks off after a valid initialize: without a length the start of the
        // next message is unknown, so the run ends with 1.
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    }
}

}  // namespace
}  // namespace twinscope::cli
