// The JSON-RPC 2.0 messages that the language server and the MCP server send:
// responses, errors, notifications and requests as compact JSON text, and the error
// codes both use. Text that is no valid UTF-8 goes out with U+FFFD in place.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace twinscope::cli {

// JSON-RPC's error codes, and those of the protocols over it.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;

std::string ErrorResponse(const nlohmann::json& id, int code, const std::string& message);
std::string Response(const nlohmann::json& id, nlohmann::json result);
std::string Notification(const std::string& method, nlohmann::json params);
// A request of the server's own to the client.
std::string Request(const std::string& id, const std::string& method, nlohmann::json params);

}  // namespace twinscope::cli
