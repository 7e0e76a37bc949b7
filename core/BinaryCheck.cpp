/*
 * Looks for a zero byte in a bounded prefix; the check and the refusal share one constant, so the
 * message cannot disagree.
 */
#include "core/BinaryCheck.h"

namespace twinscope {

bool LooksBinary(std::string_view firstBytes) {
    return firstBytes.substr(0, kBinaryCheckBytes).find('\0') != std::string_view::npos;
}

std::string BinaryFileRefusal(const std::string& path) {
    return "Cannot analyse " + path + ": the file looks binary (a zero byte among its first " +
           std::to_string(kBinaryCheckBytes) + " bytes)";
}

}  // namespace twinscope
