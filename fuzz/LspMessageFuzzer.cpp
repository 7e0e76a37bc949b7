// Fuzz target for the language server's messages: each line of the input is
// one message body, handed to a server initialized on a folder that does
// not exist (so that every analysis stops at once, with a logged line).
//
// No exception may leave Handle, every answer must be JSON-RPC, and a
// request must never get more than one response.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/LanguageServer.h"
#include "fuzz/FuzzCheck.h"

using namespace twinscope::cli;
using nlohmann::json;
using twinscope::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LanguageServer server("/nonexistent/twinscope-cli", [](const std::string&) {});
    server.Handle(
        json{{"jsonrpc", "2.0"},
             {"id", 0},
             {"method", "initialize"},
             {"params",
              {{"rootUri", "file:///nonexistent/twinscope-fuzz"},
               {"capabilities",
                {{"window", {{"workDoneProgress", true}, {"showDocument", {{"support", true}}}}},
                 {"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}}}}}}
            .dump());
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty() && !server.Exited()) {
        const std::size_t end = input.find('\n');
        const std::string_view body = input.substr(0, end);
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
