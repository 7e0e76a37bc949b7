/*
 * Turns the clone classes of a finished analysis into JSON answers for one document. Both HoverOf
 * and CopyActionsOf look up the document's index in clones.files, walk all classes and use SpanOf
 * to see which copies touch the asked lines. Clone places count lines from 1 and the protocol from
 * 0, and SpanOf bridges the two. Places whose file index lies outside clones.files are left out of
 * the lists, and fixed limits keep the answers short.
 */
#include "cli/LspCopies.h"

#include <string_view>
#include <vector>

#include "cli/CliError.h"

namespace twinscope::cli {

namespace {

using nlohmann::json;

// The lines (0-based, both ends in) of a copy in its first file.
struct LineSpan {
    long long first = 0;
    long long last = 0;
};

LineSpan SpanOf(const ClonePlace& copy) {
    const int last = copy.lastFile == copy.file ? copy.lastLine : copy.firstLine;
    return {copy.firstLine - 1LL, last - 1LL};
}

bool KnownFile(const WorkspaceClones& clones, int file) {
    return file >= 0 && static_cast<std::size_t>(file) < clones.files.size();
}

// Paths are compared byte for byte, so the caller must spell the path as the analysis did; -1
// means the document took no part in the run.
int FileIndex(const WorkspaceClones& clones, const std::string& path) {
    for (std::size_t i = 0; i < clones.files.size(); ++i) {
        if (clones.files[i] == path)
            return static_cast<int>(i);
    }
    return -1;
}

// File names in markdown: control bytes escaped, the marks that would
// format the text taken literally.
std::string MarkdownText(std::string_view text) {
    std::string out;
    // The marks are escaped after OneLine has run, so a backslash in its result is doubled and
    // shows as one.
    for (const char c : OneLine(text)) {
        if (std::string_view("\\`*_[]<>#|~!").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// "b.c:40-47", or "b.c:40-c.c:3" for a copy that runs on into the next file.
std::string PlaceOf(const WorkspaceClones& clones, const ClonePlace& copy,
                    const std::string& root) {
    // copy.file is used as an index without a check; HoverOf passes only places that KnownFile has
    // accepted.
    std::string place = Relative(clones.files[static_cast<std::size_t>(copy.file)], root) + ":" +
                        std::to_string(copy.firstLine) + "-";
    if (copy.lastFile != copy.file && KnownFile(clones, copy.lastFile))
        place += Relative(clones.files[static_cast<std::size_t>(copy.lastFile)], root) + ":";
    return place + std::to_string(copy.lastLine);
}

}  // namespace

std::string RenamingNote(const ClonePlace& copy) {
    if (copy.identical)
        return "";
    std::string note = "renamed";
    for (std::size_t k = 0; k < copy.renamings.size(); ++k)
        note += (k == 0 ? ": " : ", ") + copy.renamings[k];
    return note;
}

json HoverOf(const WorkspaceClones& clones, const std::string& path, long long line,
             const std::string& root) {
    const int self = FileIndex(clones, path);
    if (self < 0)
        return nullptr;
    std::string text;
    std::size_t shown = 0;
    std::size_t more = 0;
    for (const CloneClassPlaces& c : clones.classes) {
        bool here = false;
        for (const ClonePlace& copy : c.copies) {
            const LineSpan span = SpanOf(copy);
            here = here || (copy.file == self && span.first <= line && line <= span.last);
        }
        if (!here)
            continue;
        // The limit is tested only after the class is known to touch the line, so more counts just
        // the blocks that the hover leaves out.
        if (shown == kMaxHoverClasses) {
            ++more;
            continue;
        }
        // The copy under the cursor is listed along with the others, so the heading's number is
        // the count of all known places of the class.
        std::vector<const ClonePlace*> places;
        for (const ClonePlace& copy : c.copies) {
            if (KnownFile(clones, copy.file))
                places.push_back(&copy);
        }
        if (!text.empty())
            text += "\n\n";
        text += "**" + std::to_string(c.length) + (c.length == 1 ? " line, " : " lines, ") +
                std::to_string(places.size()) + " copies**: ";
        for (std::size_t k = 0; k < places.size() && k < kMaxHoverPlaces; ++k) {
            text += (k == 0 ? "" : ", ") + MarkdownText(PlaceOf(clones, *places[k], root));
            const std::string renamed = RenamingNote(*places[k]);
            if (!renamed.empty())
                text += " (" + MarkdownText(renamed) + ")";
        }
        // With 13 places, 10 are written out and the text ends in "and 3 more".
        if (places.size() > kMaxHoverPlaces)
            text += ", \u2026 and " + std::to_string(places.size() - kMaxHoverPlaces) + " more";
        ++shown;
    }
    // A JSON null is the protocol's answer for no hover.
    if (shown == 0)
        return nullptr;
    if (more > 0)
        text += "\n\nand " + std::to_string(more) + " more duplicated " +
                (more == 1 ? "block" : "blocks") + " on this line";
    return {{"contents", {{"kind", "markdown"}, {"value", text}}}};
}

json CopyActionsOf(const WorkspaceClones& clones, const std::string& path, long long firstLine,
                   long long lastLine, const std::string& root) {
    json actions = json::array();
    const int self = FileIndex(clones, path);
    if (self < 0)
        return actions;
    for (const CloneClassPlaces& c : clones.classes) {
        for (const ClonePlace& copy : c.copies) {
            const LineSpan span = SpanOf(copy);
            // Two closed ranges share a line unless one ends before the other begins: a span of 11
            // to 19 meets a request for 5 to 11, but not one for 5 to 10.
            if (copy.file != self || span.last < firstLine || lastLine < span.first)
                continue;
            for (const ClonePlace& other : c.copies) {
                // Copies are told apart by address, not by file, so a second copy within the same
                // document gets an action too.
                if (&other == &copy || !KnownFile(clones, other.file))
                    continue;
                // Tested before each addition, so the array never exceeds the limit; the return
                // leaves all three loops at once.
                if (actions.size() == kMaxCopyActions)
                    return actions;
                const std::string& file = clones.files[static_cast<std::size_t>(other.file)];
                // The title is plain text, so it needs OneLine but none of the markdown escaping
                // that the hover uses.
                const std::string title = "Show the other copy at " +
                                          OneLine(Relative(file, root)) + ":" +
                                          std::to_string(other.firstLine);
                // The title stands twice because the action and the command inside it each carry
                // one.
                actions.push_back({{"title", title},
                                   {"kind", "quickfix"},
                                   {"command",
                                    {{"title", title},
                                     {"command", kShowCopyCommand},
                                     {"arguments", json::array({{{"uri", UriOfPath(file)},
                                                                 {"range", RangeOf(other)}}})}}}});
            }
        }
    }
    return actions;
}

}  // namespace twinscope::cli
