/*
 * Checks the MCP server as a whole process and through direct calls of McpServer::Handle, and
 * checks McpLineReader by itself. For the process tests, WriteWorkspace lays out files that share
 * one block, and Session writes one JSON-RPC message per line to the program and parses each line
 * of output as one answer. The expected places follow from the line numbers of that workspace, so
 * a change to Block or WriteWorkspace moves them. The direct tests look at error codes, failed
 * tools and input that gets no answer.
 */
#include "cli/McpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliError.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::cli {
namespace {

using clitest::ScratchDir;
using nlohmann::json;

json Request(int id, const std::string& method, json params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

// The tool's name travels in the params; the JSON-RPC method is tools/call for every tool.
json Call(int id, const std::string& tool, json arguments) {
    return Request(id, "tools/call", {{"name", tool}, {"arguments", arguments}});
}

json Initialize(int id, const std::string& version = "2025-06-18") {
    return Request(id, "initialize",
                   {{"protocolVersion", version},
                    {"capabilities", json::object()},
                    {"clientInfo", {{"name", "test"}, {"version", "1"}}}});
}

// A line of well over fifty tokens: eight of them make a block that counts
// as a copy under the default token floor.
std::string CodeLine(int i) {
    // The number stands in both the name and the sum, so no two lines of a block are equal and a
    // snippet can match at one offset only.
    return "int compute_" + std::to_string(i) +
           "(int alpha, int beta) { int gamma = alpha * beta + " + std::to_string(i) +
           "; return gamma - alpha / (beta + 1); }\n";
}

std::string Block() {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += CodeLine(i);
    return text;
}

// a.c and sub/b.c share Block(), b.c with a comment line inside it.
void WriteWorkspace(const ScratchDir& dir) {
    // One line stands before the block here and two in b.c, which puts the copies at a.c:2-9 and
    // sub/b.c:3-11. The second spans nine lines because of its comment.
    dir.Write("a.c", "int first;\n" + Block());
    std::string b = "int second;\nint third;\n";
    for (int i = 0; i < 8; ++i)
        b += (i == 3 ? "// kept apart\n" : "") + CodeLine(i);
    dir.Write("sub/b.c", b);
    // Shares no line with the others, so a query for this file must find no class.
    dir.Write("c.c", "int alone;\n");
}

// The responses of a whole session of twinscope-cli --mcp run in cwd.
std::vector<json> Session(const std::filesystem::path& cwd, const std::vector<json>& messages,
                          const std::vector<std::string>& args = {"--mcp"}) {
    std::string input;
    // dump() without an indent writes no line breaks and escapes those inside strings, so a
    // snippet of several lines still makes one line of input.
    for (const json& m : messages)
        input += m.dump() + "\n";
    clitest::RunSetup setup;
    // All messages are handed over up front, so none of them can depend on an earlier answer.
    setup.stdinBytes = input;
    const clitest::CliResult run = clitest::RunCli(args, cwd, setup);
    // ASSERT_EQ needs a function that returns void, so a bad exit is only recorded here; the
    // callers assert the number of answers before they index them.
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<json> out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        out.push_back(json::parse(line));
    return out;
}

TEST(McpServerRun, FindsWhereASnippetLiesAndListsTheClasses) {
    ScratchDir dir;
    WriteWorkspace(dir);
    // Lines 3 to 5 of the block, a blank line and a comment among them.
    const std::string snippet = CodeLine(2) + "\n/* here */\n" + CodeLine(3) + CodeLine(4);
    // Eleven messages go in and ten answers come back, as the notification has no id. The ids
    // count up from 1, so out[i] answers id i + 1.
    const std::vector<json> out = Session(
        dir.Path(),
        {
            Initialize(1),
            {{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}},
            Request(2, "tools/list"),
            Call(3, "find_snippet", {{"text", snippet}, {"file_name", "new.c"}}),
            Call(4, "find_snippet", {{"text", CodeLine(2) + CodeLine(4)}, {"language", "c-like"}}),
            Call(5, "list_clone_classes", {{"path", "sub"}}),
            Call(6, "list_clone_classes", {{"path", "c.c"}}),
            Call(7, "classes_at", {{"file", "a.c"}, {"line", 1}}),
            Call(8, "classes_at", {{"file", dir.Path().string() + "/sub/b.c"}, {"line", 9}}),
            Request(9, "ping"),
            // A text file keeps its "/* here */" line: no place has it.
            Call(10, "find_snippet", {{"text", snippet}, {"file_name", "notes.txt"}}),
        });
    ASSERT_EQ(out.size(), 10u);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i]["id"], i + 1) << out[i];

    const json& init = out[0]["result"];
    EXPECT_EQ(init["protocolVersion"], "2025-06-18");
    EXPECT_EQ(init["capabilities"], json({{"tools", json::object()}}));
    EXPECT_EQ(init["serverInfo"]["name"], "twinscope");

    std::vector<std::string> names;
    for (const json& tool : out[1]["result"]["tools"]) {
        names.push_back(tool["name"]);
        EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool;
    }
    EXPECT_EQ(names,
              std::vector<std::string>({"list_clone_classes", "classes_at", "find_snippet"}));

    const json& found = out[2]["result"];
    EXPECT_FALSE(found.contains("isError")) << found;
    // The snippet has five lines of text, but the blank one and the comment do not count.
    EXPECT_EQ(found["structuredContent"]["lines"], 3);
    std::vector<std::string> places;
    for (const json& place : found["structuredContent"]["places"])
        places.push_back(place["place"]);
    // In b.c the comment line lies inside the run.
    EXPECT_EQ(places, std::vector<std::string>({"a.c:4-6", "sub/b.c:5-8"}));
    // The text content repeats the structured content as JSON. Parsing it first compares the
    // values, not the spacing.
    EXPECT_EQ(json::parse(found["content"][0]["text"].get<std::string>()),
              found["structuredContent"]);

    // The lines exist, but never one after the other.
    EXPECT_EQ(out[3]["result"]["structuredContent"]["total"], 0) << out[3];
    EXPECT_EQ(out[3]["result"]["structuredContent"]["places"], json::array());

    // The path "sub" selects the class by one of its copies; the copy in a.c, outside that folder,
    // is still listed.
    const json classes = out[4]["result"]["structuredContent"]["classes"];
    ASSERT_EQ(classes.size(), 1u) << out[4];
    // The length counts the compared lines, 8 in either file, while the place in b.c spans nine.
    EXPECT_EQ(classes[0]["length"], 8);
    EXPECT_EQ(classes[0]["fingerprint"].get<std::string>().size(), 16u);
    EXPECT_EQ(classes[0]["copies"][0]["place"], "a.c:2-9");
    EXPECT_EQ(classes[0]["copies"][1]["place"], "sub/b.c:3-11");
    EXPECT_EQ(out[5]["result"]["structuredContent"]["total"], 0);
    EXPECT_EQ(out[6]["result"]["structuredContent"]["total"], 0);
    EXPECT_EQ(out[7]["result"]["structuredContent"]["total"], 1);
    EXPECT_EQ(out[8]["result"], json::object());
    // As plain text the comment line counts and the blank one still does not: three code lines and
    // the comment make 4.
    EXPECT_EQ(out[9]["result"]["structuredContent"]["lines"], 4) << out[9];
    EXPECT_EQ(out[9]["result"]["structuredContent"]["total"], 0);
}

TEST(McpServerRun, ServesTheDirectoryGivenAndRefusesOthers) {
    ScratchDir dir;
    WriteWorkspace(dir);
    dir.Write("empty/none.txt", "nothing\n");
    // Run from the empty folder, serving its parent.
    const std::vector<json> out =
        Session(dir.Path() / "empty",
                {Initialize(1, "2024-11-05"), Call(2, "list_clone_classes", json::object())},
                {"--mcp", dir.Path().string()});
    ASSERT_EQ(out.size(), 2u);
    // An older revision that the server speaks is answered with that same revision.
    EXPECT_EQ(out[0]["result"]["protocolVersion"], "2024-11-05");
    // The one class shows that the parent was searched: the working directory holds a single file
    // without copies.
    EXPECT_EQ(out[1]["result"]["structuredContent"]["total"], 1) << out[1];

    // A file in place of a directory, then two directories at once: both end with status 2 and a
    // message on the error stream.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--mcp", "a.c"}, {"--mcp", "sub", "empty"}}) {
        const clitest::CliResult run = clitest::RunCli(args, dir.Path());
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("--mcp serves"), std::string::npos) << run.err;
    }
}

TEST(McpServer, AnswersProtocolErrorsAndGoesOn) {
    ScratchDir dir;
    WriteWorkspace(dir);
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        // An unknown tool gives -32602 like a bad argument, not -32601, because the method
        // tools/call itself is known.
        int code;  // of the last answer's error; 0: a result
    } cases[] = {
        {"a request before initialize", {Request(1, "tools/list").dump()}, -32002},
        {"ping before initialize", {Request(1, "ping").dump()}, 0},
        {"no JSON", {"{\"jsonrpc\": "}, -32700},
        {"a batch", {"[" + Request(1, "ping").dump() + "]"}, -32600},
        {"no method", {"{\"jsonrpc\": \"2.0\", \"id\": 3}"}, -32600},
        {"an id of another kind",
         {"{\"jsonrpc\": \"2.0\", \"id\": [1], \"method\": \"ping\"}"},
         -32600},
        {"an unknown method", {Initialize(1).dump(), Request(2, "resources/list").dump()}, -32601},
        {"a second initialize", {Initialize(1).dump(), Initialize(2).dump()}, -32600},
        {"an unknown tool",
         {Initialize(1).dump(), Call(2, "rm_rf", json::object()).dump()},
         -32602},
        {"an argument of the wrong type",
         {Initialize(1).dump(), Call(2, "find_snippet", {{"text", 7}}).dump()},
         -32602},
        {"a line below one",
         {Initialize(1).dump(), Call(2, "classes_at", {{"file", "a.c"}, {"line", 0}}).dump()},
         -32602},
        {"an unknown language",
         {Initialize(1).dump(),
          Call(2, "find_snippet", {{"text", "x"}, {"language", "klingon"}}).dump()},
         -32602},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh server. On a shared one, the Initialize of a later case would
        // count as a second one and be refused with -32600.
        McpServer server({dir.Path().string(), {"--no-settings"}, "twinscope-cli"}, "1",
                         [](const std::string&) {});
        std::optional<std::string> answer;
        // Only the last answer is kept; the lines before it just bring the server into the state
        // the case needs.
        for (const auto& line : c.lines)
            answer = server.Handle(line);
        ASSERT_TRUE(answer) << c.what;
        const json message = json::parse(*answer);
        if (c.code == 0) {
            EXPECT_TRUE(message.contains("result")) << c.what << ": " << *answer;
        } else {
            EXPECT_EQ(message["error"]["code"], c.code) << c.what << ": " << *answer;
        }
    }
}

TEST(McpServer, ToolFailuresAreResultsAndNotificationsGetNoAnswer) {
    ScratchDir dir;
    WriteWorkspace(dir);
    McpServer server({dir.Path().string(), {"--no-settings"}, "twinscope-cli"}, "1",
                     [](const std::string&) {});
    EXPECT_FALSE(
        server.Handle("{\"jsonrpc\": \"2.0\", \"method\": \"notifications/initialized\"}"));
    // A line of blanks is passed over, not answered as broken JSON with -32700.
    EXPECT_FALSE(server.Handle("   "));
    // A revision the server does not speak: it answers with its newest.
    const std::optional<std::string> init = server.Handle(Initialize(1, "1999-01-01").dump());
    ASSERT_TRUE(init);
    EXPECT_EQ(json::parse(*init)["result"]["protocolVersion"], "2025-06-18");
    // Both requests are well formed but cannot be fulfilled: one names a file that is not in the
    // workspace, the other a snippet with no code to look for. Such failures come as a result with
    // isError set, not as a JSON-RPC error.
    for (const json& call :
         {Call(2, "classes_at", {{"file", "elsewhere.c"}}),
          Call(3, "find_snippet", {{"text", "// only a comment\n"}, {"file_name", "x.c"}})}) {
        const std::optional<std::string> answer = server.Handle(call.dump());
        ASSERT_TRUE(answer);
        const json result = json::parse(*answer)["result"];
        EXPECT_EQ(result["isError"], true) << *answer;
        EXPECT_EQ(result["content"][0]["type"], "text");
        EXPECT_FALSE(result["content"][0]["text"].get<std::string>().empty());
    }
    // A response of the client's is passed over.
    EXPECT_FALSE(server.Handle("{\"jsonrpc\": \"2.0\", \"id\": 9, \"result\": {}}"));
}

TEST(McpLineReader, CutsLinesFromPiecesAndPassesOverTooLongOnes) {
    // The bound is 8 bytes. The lines of 13 and 20 bytes are over it; the longest of the others,
    // "three", has 5.
    McpLineReader reader(8);
    const std::string bytes =
        "one\r\ntwo\n0123456789abc\nthree\n" + std::string(20, 'x') + "\nfour";
    // A byte at a time, as a slow pipe gives them.
    std::vector<McpLine> lines;
    for (const char c : bytes) {
        // The view points at a loop variable that is gone in the next round, so the reader has to
        // copy the byte during Feed.
        reader.Feed(std::string_view(&c, 1));
        while (std::optional<McpLine> line = reader.Next())
            lines.push_back(*line);
    }
    // "four" has no line feed after it, so Next holds it back and Rest hands it out at the end of
    // the stream.
    if (std::optional<McpLine> last = reader.Rest())
        lines.push_back(*last);
    std::vector<std::string> shown;
    for (const McpLine& line : lines)
        shown.push_back(line.tooLong ? "<too long>" : line.text);
    // A line that is too long gives one mark however many pieces it came in, the line after it is
    // read as usual, and the \r of "one" is cut off.
    EXPECT_EQ(shown, std::vector<std::string>(
                         {"one", "two", "<too long>", "three", "<too long>", "four"}));

    // A too long line that comes whole, with others in the same piece.
    McpLineReader whole(8);
    whole.Feed("0123456789\nok\n");
    EXPECT_TRUE(whole.Next()->tooLong);
    EXPECT_EQ(whole.Next()->text, "ok");
    EXPECT_FALSE(whole.Next());
    // The piece ended with a line feed, so no unfinished line is left over.
    EXPECT_FALSE(whole.Rest());
}

}  // namespace
}  // namespace twinscope::cli
