// Shell completions of twinscope-cli, written from its option table.
#pragma once

#include <string>

namespace twinscope::cli::docs {

// A file for bash-completion (share/bash-completion/completions/twinscope-cli);
// it needs nothing but bash itself.
std::string BashCompletion();

// A zsh completion function (_twinscope-cli, for a folder on $fpath).
std::string ZshCompletion();

// fish completions (vendor_completions.d/twinscope-cli.fish).
std::string FishCompletion();

}  // namespace twinscope::cli::docs
