// The manual page twinscope-cli(1): a hand-written roff template whose option
// and language sections are filled in from the tables the program uses.
#pragma once

#include <string>
#include <string_view>

namespace twinscope::cli::docs {

// templateText with its placeholders replaced: @VERSION@ by version,
// @DATADIR@ by dataDir (the installed share/twinscope), @OPTIONS@ by the
// options, @LANGUAGES@ by the built-in language sets and @DEFAULT_INCLUDES@
// by the default --include patterns. Raises std::runtime_error naming a
// placeholder that the template lacks.
std::string ManPageText(std::string_view templateText, std::string_view version,
                        std::string_view dataDir);

// text as roff text lines: backslashes and hyphens escaped, broken between
// words into lines of at most 80 bytes where it can be, and a line that
// would start with '.' or '\'' (a request) guarded.
std::string RoffText(std::string_view text);

}  // namespace twinscope::cli::docs
