// twinscope-cli-docs TEMPLATE VERSION DATADIR OUTDIR: writes the man page and the
// shell completions of twinscope-cli into OUTDIR (man1/, bash/, zsh/, fish/).
// Run by the build, so that they always list the options the program takes.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/docs/Completions.h"
#include "cli/docs/ManPage.h"
#include "core/AtomicWrite.h"

namespace {

namespace fs = std::filesystem;
namespace docs = twinscope::cli::docs;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()))
        throw std::runtime_error("cannot read " + path.string());
    return bytes.str();
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    twinscope::WriteFileAtomically(path.string(), text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: twinscope-cli-docs TEMPLATE VERSION DATADIR OUTDIR\n";
        return 2;
    }
    try {
        const fs::path out = argv[4];
        Write(out / "man1" / "twinscope-cli.1",
              docs::ManPageText(ReadFile(argv[1]), argv[2], argv[3]));
        Write(out / "bash" / "twinscope-cli", docs::BashCompletion());
        Write(out / "zsh" / "_twinscope-cli", docs::ZshCompletion());
        Write(out / "fish" / "twinscope-cli.fish", docs::FishCompletion());
    } catch (const std::exception& e) {
        std::cerr << "twinscope-cli-docs: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
