/*
 * Builds each kind of message as a JSON object and passes it through Dump, so that all are
 * serialised alike.
 */
#include "cli/JsonRpc.h"

#include <utility>

namespace twinscope::cli {

using nlohmann::json;

namespace {

// The default handler is strict: it would throw on a broken UTF-8 byte, and no message would come
// out.
std::string Dump(const json& message) {
    return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string ErrorResponse(const json& id, int code, const std::string& message) {
    return Dump(
        {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// A null result still gives a "result" member: Response(1, nullptr) yields
// {"id":1,"jsonrpc":"2.0","result":null}.
std::string Response(const json& id, json result) {
    return Dump({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

std::string Notification(const std::string& method, json params) {
    return Dump({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

std::string Request(const std::string& id, const std::string& method, json params) {
    return Dump(
        {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}

}  // namespace twinscope::cli
