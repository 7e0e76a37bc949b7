// Fuzz target for the language server's messages: each line of the input is
// one message body, handed to a server initialized on a small scratch folder
// whose two files share a block. "file:///w/" in a body stands for the
// folder's URI, so that the seeds can name its files.
//
// No exception may leave Handle, every answer must be JSON-RPC, and a
// request must never get more than one response.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/LanguageServer.h"
#include "cli/LspWorkspace.h"
#include "fuzz/FuzzCheck.h"

using namespace twinscope::cli;
using nlohmann::json;
using twinscope::fuzz::Check;

namespace {

// The folder, made once for the whole run and removed at its end.
const std::string& Workspace() {
    // Never destroyed: the removal at exit still reads it.
    static const std::string& root = *new std::string([] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "twinscope-lsp-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
        std::string block;
        for (int i = 0; i < 6; ++i) {
            block += "int f" + std::to_string(i) + "(int a, int b) { return a * b + " +
                     std::to_string(i) + "; }\n";
        }
        std::ofstream(pattern + "/a.c") << "int first;\n" << block;
        std::ofstream(pattern + "/b.c") << "int second;\nint third;\n" << block;
        std::atexit([] { std::filesystem::remove_all(Workspace()); });
        return pattern;
    }());
    return root;
}

std::string InWorkspace(std::string_view body) {
    const std::string placeholder = "file:///w/";
    const std::string uri = UriOfPath(Workspace()) + "/";
    std::string out(body);
    for (std::size_t at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + uri.size()))
        out.replace(at, placeholder.size(), uri);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LanguageServer server(Workspace() + "/twinscope-cli", [](const std::string&) {});
    server.Handle(
        json{{"jsonrpc", "2.0"},
             {"id", 0},
             {"method", "initialize"},
             {"params",
              {{"rootUri", UriOfPath(Workspace())},
               // One thread: starting threads for every input would cost more
               // than the analysis of the two small files.
               {"initializationOptions", {{"threshold", 3}, {"minTokens", 0}, {"jobs", 1}}},
               {"capabilities",
                {{"window", {{"workDoneProgress", true}, {"showDocument", {{"support", true}}}}},
                 {"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}}}}}}
            .dump());
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty() && !server.Exited()) {
        const std::size_t end = input.find('\n');
        const std::string body = InWorkspace(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
        const json message = json::parse(body, nullptr, false);
        const bool request = message.is_object() && message.contains("id") &&
                             message.contains("method") && message["method"].is_string();
        int responses = 0;
        for (const std::string& answer : server.Handle(body)) {
            const json out = json::parse(answer, nullptr, false);
            Check(out.is_object() && out.value("jsonrpc", "") == "2.0", "an answer is no JSON-RPC");
            responses += request && !out.contains("method") && out.contains("id") &&
                         out["id"] == message["id"];
        }
        Check(!request || responses <= 1, "a request answered twice");
    }
    return 0;
}
