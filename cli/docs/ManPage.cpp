/*
 * Fills a roff template with text built from the option table, the built-in languages and the
 * default include patterns. ManPageText replaces the placeholders one after another with what the
 * section builders return. The builders write the .SS and .TP requests themselves and pass names,
 * help and patterns through RoffText, which escapes them and breaks their lines. Requests and font
 * changes must be added after that call, since it would escape their backslashes.
 */
#include "cli/docs/ManPage.h"

#include <stdexcept>

#include "cli/OptionTable.h"
#include "cli/Options.h"
#include "core/Languages.h"

namespace twinscope::cli::docs {

namespace {

std::string_view GroupTitle(OptionGroup group) {
    switch (group) {
        case OptionGroup::Output:
            return "Output";
        case OptionGroup::Comparison:
            return "What is compared";
        case OptionGroup::Files:
            return "Which files";
        case OptionGroup::Ci:
            return "CI";
        case OptionGroup::General:
            return "Other";
    }
    return "";
}

std::string Bold(std::string_view text) {
    return "\\fB" + RoffText(text) + "\\fR";
}

std::string Italic(std::string_view text) {
    return "\\fI" + RoffText(text) + "\\fR";
}

// "-t", "--threshold N" as the tag line of a .TP paragraph.
std::string OptionTag(const OptionSpec& o) {
    // For -t and --threshold with the value N this gives \fB\-t\fR, \fB\-\-threshold\fR \fIN\fR.
    std::string tag;
    for (const std::string_view name : {o.shortName, o.longName}) {
        if (name.empty())
            continue;
        if (!tag.empty())
            tag += ", ";
        tag += Bold(name);
    }
    if (o.kind == ValueKind::OptionalNumber)
        tag += "[=" + Italic(o.valueName) + "]";
    else if (o.kind != ValueKind::None)
        tag += " " + Italic(o.valueName);
    return tag;
}

// The help line as a sentence.
std::string Sentence(std::string_view help) {
    std::string text(help);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

std::string OptionsSection() {
    std::string out;
    bool first = true;
    // This list sets the order of the sections, and the options of a group left out of it would
    // not appear on the page. Within a group the order of the table stays.
    for (const OptionGroup group : {OptionGroup::Output, OptionGroup::Comparison,
                                    OptionGroup::Files, OptionGroup::Ci, OptionGroup::General}) {
        out += (first ? "" : "\n") + std::string(".SS ") + std::string(GroupTitle(group)) + "\n";
        first = false;
        for (const OptionSpec& o : CliOptions()) {
            if (o.group != group)
                continue;
            // Joined to the help before RoffText runs, so that the line breaking counts both.
            const std::string more = o.repeatable ? " May be given more than once." : "";
            out += ".TP\n" + OptionTag(o) + "\n" + RoffText(Sentence(o.help) + more) + "\n";
        }
    }
    return out;
}

std::string LanguagesSection() {
    std::string out;
    for (const auto& language : BuiltInLanguages()) {
        std::string endings;
        for (const auto& p : language.patterns)
            endings += (endings.empty() ? "" : " ") + p;
        out += ".TP\n" + Bold(language.name) + "\n" +
               RoffText(language.description + ": " + endings) + "\n";
    }
    return out;
}

std::string DefaultIncludesText() {
    std::string out;
    for (const auto& p : DefaultIncludes())
        out += (out.empty() ? "" : " ") + p;
    return RoffText(out + ".");
}

// Only the first occurrence is replaced, so a template should hold each placeholder once.
void Replace(std::string& text, std::string_view placeholder, const std::string& by) {
    const auto at = text.find(placeholder);
    if (at == std::string::npos)
        throw std::runtime_error("the man page template has no " + std::string(placeholder));
    text.replace(at, placeholder.size(), by);
}

}  // namespace

std::string RoffText(std::string_view text) {
    std::string out;
    std::size_t lineStart = 0;
    std::size_t start = 0;
    // The <= lets the empty word after a trailing space through, which keeps that space; after the
    // last word start is size() + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string word;
        for (const char c : text.substr(start, end - start)) {
            if (c == '\\')
                word += "\\e";
            else if (c == '-')
                word += "\\-";
            else
                word += c;
        }
        // Text lines of at most 80 bytes; a break between words is a space.
        if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > 80) {
            // Lengths count the escapes, so a hyphen takes two bytes. After 74 bytes a word of 5
            // still fits (74 + 1 + 5 = 80), one of 6 starts a new line. A word too long for any
            // line is not split.
            out += '\n';
            lineStart = out.size();
        } else if (out.size() > lineStart) {
            out += ' ';
        }
        // Only the start of a line matters: roff reads a request there, while ".git" further along
        // is plain text. The \& prints nothing and has no width.
        if (out.size() == lineStart && !word.empty() && (word[0] == '.' || word[0] == '\''))
            out += "\\&";
        out += word;
        start = end + 1;
    }
    return out;
}

std::string ManPageText(std::string_view templateText, std::string_view version,
                        std::string_view dataDir) {
    std::string text(templateText);
    Replace(text, "@VERSION@", std::string(version));
    Replace(text, "@DATADIR@", RoffText(dataDir));
    // A section's lines end in a line feed; so does the placeholder's line.
    auto block = [](std::string s) {
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    };
    Replace(text, "@OPTIONS@", block(OptionsSection()));
    Replace(text, "@LANGUAGES@", block(LanguagesSection()));
    // This text ends without a line feed, so it needs no block.
    Replace(text, "@DEFAULT_INCLUDES@", DefaultIncludesText());
    return text;
}

}  // namespace twinscope::cli::docs
