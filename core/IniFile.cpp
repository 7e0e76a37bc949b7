/*
 * Turns INI text into sections with keys and answers lookups by name. At both levels Parse fills a
 * vector, which keeps file order and the spelling as written, and a map from the upper-cased name
 * to a position in that vector; the two must change together. Lookups upper-case their argument
 * the same way and go through FindSection. Open and Parse each replace the earlier content whole.
 */
#include "core/IniFile.h"

#include "engine/Errors.h"
#include "engine/FileBytes.h"
#include "engine/StringList.h"
#include "engine/Text.h"

namespace twinscope {

namespace {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view StripBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    // The length check keeps a lone quote, which is both first and last byte, from passing as a
    // pair. One pair goes and no more: ""a"" becomes "a" with its quotes.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

}  // namespace

bool IniFile::Open(const std::string& path, std::string* error) {
    // Emptied before the read, so that a failed read leaves nothing of an earlier file behind.
    sections_.clear();
    sectionIndex_.clear();
    try {
        Parse(ReadFileBytes(path, /*stopAtZeroByte=*/true));
        return true;
    } catch (const LoadError& e) {
        if (error != nullptr)
            *error = e.what();
        return false;
    }
}

void IniFile::Parse(std::string_view bytes) {
    sections_.clear();
    sectionIndex_.clear();
    StringList lines;
    lines.LoadFromBytes(bytes);

    // Index of the section that takes keys now; none before the first header
    // and after a header that repeats an earlier section.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;
    for (const auto& entry : lines.Entries()) {
        const std::string_view line = StripBlanks(entry.text);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;

        // A "[" without a "]" after it opens nothing: the line is read as any
        // other, so "[x=1" is a key "[x" of the current section.
        if (const auto close = line.find(']'); line.front() == '[' && close != line.npos) {
            // In "[ab] x" the "]" is at 3, so two bytes from position 1 give "ab". "[]" opens a
            // section with an empty name.
            const std::string_view name = StripBlanks(line.substr(1, close - 1));
            // The size before push_back is the position the new section will take. A position
            // stays right when sections_ grows and moves its elements; a pointer would not.
            auto [it, added] = sectionIndex_.try_emplace(UpperCase(name), sections_.size());
            if (added) {
                sections_.push_back({std::string(name), {}, {}});
                current = it->second;
            } else {
                current = kNone;
            }
            continue;
        }

        const auto eq = line.find('=');
        if (eq == std::string_view::npos || current == kNone)
            continue;
        const std::string_view name = StripBlanks(line.substr(0, eq));
        if (name.empty())
            continue;

        // A key given again in its section is passed over: the first one wins.
        Section& section = sections_[current];
        if (section.keyIndex.try_emplace(UpperCase(name), section.keys.size()).second) {
            // Blanks go before the quotes do, so those inside quotes survive: "k = ' a=b '" gives
            // " a=b ".
            section.keys.push_back(
                {std::string(name), std::string(Unquote(StripBlanks(line.substr(eq + 1))))});
        }
    }
}

// The pointer holds only until the next Open or Parse, which clear sections_.
const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    const auto it = sectionIndex_.find(UpperCase(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const auto& s : sections_)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = FindSection(section)) {
        names.reserve(s->keys.size());
        for (const auto& k : s->keys)
            names.push_back(k.name);
    }
    return names;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    if (const Section* s = FindSection(section)) {
        if (const auto it = s->keyIndex.find(UpperCase(key)); it != s->keyIndex.end()) {
            return s->keys[it->second].value;
        }
    }
    return std::string(def);
}

}  // namespace twinscope
