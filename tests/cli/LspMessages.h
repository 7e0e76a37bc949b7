// Messages and a source block for the language server's tests.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace twinscope::cli::lsptest {

inline std::string Request(int id, const std::string& method,
                           nlohmann::json params = nlohmann::json::object()) {
    return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}
        .dump();
}

inline std::string Note(const std::string& method,
                        nlohmann::json params = nlohmann::json::object()) {
    return nlohmann::json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump();
}

inline std::string Open(const std::string& uri, const std::string& text) {
    return Note(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "c"}, {"version", 1}, {"text", text}}}});
}

// Eight lines of well over fifty tokens each: a block that counts as a copy
// under the default token floor. rename takes the place of "gamma".
inline std::string Block(const std::string& rename = "gamma") {
    std::string text;
    for (int i = 0; i < 8; ++i) {
        text += "int compute_" + std::to_string(i) + "(int alpha, int beta) { int " + rename +
                " = alpha * beta + " + std::to_string(i) + "; return " + rename +
                " - alpha / (beta + 1); }\n";
    }
    return text;
}

}  // namespace twinscope::cli::lsptest
