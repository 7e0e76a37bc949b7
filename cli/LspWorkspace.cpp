/*
 * Runs the clone analysis over a workspace folder and translates its places into the protocol's
 * terms. AnalyseWorkspaceWith builds the request from the setup, the project's configuration and
 * the open documents, runs it and lends the result to a callback; AnalyseWorkspace is the plain
 * form that keeps the files and classes. DiagnosticsOf then turns those into diagnostics for one
 * document. PathOfUri and UriOfPath convert between file URIs and paths, and RangeOf between
 * 1-based lines and 0-based positions.
 */
#include "cli/LspWorkspace.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "cli/Analysis.h"
#include "cli/CliError.h"
#include "cli/LspCopies.h"
#include "cli/Options.h"
#include "cli/ProjectConfig.h"
#include "cli/RunPlan.h"
#include "core/RuleChoice.h"
#include "engine/Text.h"

namespace twinscope::cli {

std::string Relative(const std::string& path, const std::string& root) {
    // The slash after the root is required, so with the root "/w" the path "/w/a.c" becomes "a.c"
    // while "/work/a.c" stays whole.
    if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/')
        return path.substr(root.size() + 1);
    return path;
}

nlohmann::json RangeOf(const ClonePlace& copy) {
    // From the copy's first line to the start of the line after its last;
    // a copy that runs on into the next file ends with its first line here.
    const int endLine = copy.lastFile == copy.file ? copy.lastLine : copy.firstLine;
    return {{"start", {{"line", copy.firstLine - 1}, {"character", 0}}},
            {"end", {{"line", endLine}, {"character", 0}}}};
}

WorkspaceClones AnalyseWorkspace(const WorkspaceSetup& setup, const ContentOverlay& overlay,
                                 WorkspaceIndex& index,
                                 const std::function<void(const std::string&)>& log) {
    WorkspaceClones clones;
    AnalyseWorkspaceWith(
        setup, overlay, log, {},
        [&](AnalysisResult& result) {
            // The two lists are moved out because the result is only lent for the length of this
            // callback.
            clones = WorkspaceClones{std::move(result.files), std::move(result.classes)};
        },
        &index);
    return clones;
}

void AnalyseWorkspaceWith(const WorkspaceSetup& setup, const ContentOverlay& overlay,
                          const std::function<void(const std::string&)>& log,
                          const std::vector<std::string>& extraFiles,
                          const std::function<void(AnalysisResult&)>& use, WorkspaceIndex* index,
                          const std::function<void(AnalysisRequest&)>& hooks) {
    // The root goes first and the extra arguments follow, as on a command line, so the same option
    // parser and project configuration apply here.
    std::vector<std::string> args{setup.root};
    args.insert(args.end(), setup.extraArgs.begin(), setup.extraArgs.end());
    Options options = ParseOptions(WithProjectConfig(args, setup.root + "/" + kProjectConfigFile));
    options.filesFrom.clear();  // the workspace folder only; standard input is the protocol's
    AnalysisSetup analysis =
        SetUpAnalysis(options, setup.programPath,
                      [&](const std::string& text) { log("note: " + OneLine(text)); });
    AnalysisRequest& in = analysis.request;
    // Files the walk does not list (a snippet), under the rules their names give.
    const std::size_t listed = in.files.size();
    for (const std::string& name : extraFiles) {
        if (std::find(in.files.begin(), in.files.begin() + listed, name) ==
            in.files.begin() + listed)
            in.files.push_back(name);
    }
    if (in.files.size() > listed) {
        // The rules were chosen for the walk's files alone, so they are chosen again over the
        // longer list. A null pointer stands for settings when there is no settings path.
        in.multiFileRun = true;
        in.rules = ChooseRules(analysis.settingsPath ? analysis.settings.get() : nullptr,
                               options.lang, in.files);
    }
    in.matchLines = false;
    in.cloneClasses = true;
    // Only a pointer is stored, so the overlay must outlive the analysis; the caller's reference
    // does, as the run ends within this call.
    in.overlay = &overlay;
    // The hooks come last so that they see the final file list and what they set is not
    // overwritten.
    if (hooks)
        hooks(in);
    // With an index the run goes through it, and the caller must then keep other threads off that
    // index; without one the analysis stands alone.
    AnalysisResult result =
        index != nullptr ? CheckAnalysed(index->Analyse(in), log) : AnalyseOrFail(in, log);
    // The result may point into settings, which live until here.
    use(result);
}

std::string NormalPath(const std::string& path) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so a file
    // not yet on disk works too. On an error the path comes back as given.
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

std::optional<std::string> PathOfUri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (!uri.starts_with(scheme))
        return std::nullopt;
    uri.remove_prefix(scheme.size());
    // "file://host/path": only the local host is ours.
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos || (slash > 0 && uri.substr(0, slash) != "localhost"))
        return std::nullopt;
    uri.remove_prefix(slash);
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // "%41" becomes 4 * 16 + 1 = 65, the letter A. A percent sign without two hex digits after
        // it is kept as it stands.
        if (uri[i] == '%' && i + 2 < uri.size() &&
            HexDigitValue(static_cast<unsigned char>(uri[i + 1])) >= 0 &&
            HexDigitValue(static_cast<unsigned char>(uri[i + 2])) >= 0) {
            path += static_cast<char>(HexDigitValue(static_cast<unsigned char>(uri[i + 1])) * 16 +
                                      HexDigitValue(static_cast<unsigned char>(uri[i + 2])));
            // Skipping both digits means a decoded character is never looked at again: "%3F" puts
            // a question mark into the path, while a bare one ends it.
            i += 2;
        } else if (uri[i] == '?' || uri[i] == '#') {
            break;
        } else {
            path += uri[i];
        }
    }
    // An escaped zero byte would cut the name short wherever it is used as a C string, so such a
    // URI is refused.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

std::string UriOfPath(std::string_view path) {
    std::string uri = "file://";
    for (const char c : path) {
        // isalnum needs an unsigned value, as a negative char is outside its range. The byte C3 is
        // written as "%C3", so UTF-8 names are escaped byte by byte, and PathOfUri reverses this.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            // Room for the percent sign, two hex digits and the closing zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", u);
            uri += escaped;
        }
    }
    return uri;
}

nlohmann::json DiagnosticsOf(const WorkspaceClones& clones, const std::string& path,
                             const std::string& root) {
    nlohmann::json diagnostics = nlohmann::json::array();
    int self = -1;
    for (std::size_t i = 0; i < clones.files.size(); ++i) {
        if (clones.files[i] == path)
            self = static_cast<int>(i);
    }
    // A document that was not part of the run gets an empty array, not null, so that the editor's
    // old diagnostics can be replaced by none.
    if (self < 0)
        return diagnostics;
    auto fileOf = [&](const ClonePlace& p) -> const std::string& {
        return clones.files[static_cast<std::size_t>(p.file)];
    };
    for (const CloneClassPlaces& c : clones.classes) {
        for (const ClonePlace& copy : c.copies) {
            if (copy.file != self)
                continue;
            std::vector<const ClonePlace*> others;
            for (const ClonePlace& other : c.copies) {
                if (&other != &copy && other.file >= 0 &&
                    static_cast<std::size_t>(other.file) < clones.files.size())
                    others.push_back(&other);
            }
            // A class whose other places all lack a known file has nothing to point to, so it
            // gives no diagnostic.
            if (others.empty())
                continue;
            std::string message = std::to_string(c.length) +
                                  (c.length == 1 ? " line also at " : " lines also at ") +
                                  Relative(fileOf(*others.front()), root) + ":" +
                                  std::to_string(others.front()->firstLine);
            // With three others the message reads like "8 lines also at b.c:40 and 2 more places".
            // It counts all of them, even those beyond the limit on related entries.
            if (others.size() > 1) {
                message += " and " + std::to_string(others.size() - 1) +
                           (others.size() == 2 ? " more place" : " more places");
            }
            // The note describes this copy's own renamings, not those of the place named in the
            // message.
            if (const std::string renamed = RenamingNote(copy); !renamed.empty())
                message += " (" + renamed + ")";
            nlohmann::json related = nlohmann::json::array();
            for (std::size_t k = 0; k < others.size() && k < kMaxRelatedCopies; ++k) {
                related.push_back(
                    {{"location",
                      {{"uri", UriOfPath(fileOf(*others[k]))}, {"range", RangeOf(*others[k])}}},
                     {"message", "copy"}});
            }
            diagnostics.push_back({{"range", RangeOf(copy)},
                                   {"severity", 3},  // Information
                                   {"code", "duplicate-block"},
                                   {"source", "twinscope"},
                                   {"message", message},
                                   {"relatedInformation", related}});
        }
    }
    return diagnostics;
}

}  // namespace twinscope::cli
