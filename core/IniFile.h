// IniFile: a read-only settings file in the usual INI shape, with the lookup
// rules that the settings reader relies on. Reading never fails on content:
// whatever cannot be understood is passed over, so a file of garbage reads as
// a file with few or no keys.
//
// Syntax, line by line (lines end at CR LF, a lone CR or a lone LF; a UTF-8
// byte-order mark at the start is dropped; a zero byte ends the text; there is
// no limit on line length):
//   - Blanks (spaces and TABs) at both ends of a line are ignored.
//   - Empty lines are ignored.
//   - A line whose first non-blank byte is ";" or "#" is a comment. Nowhere
//     else does ";" or "#" start a comment: "Hash=#" has the value "#".
//   - "[name]" opens the section name; blanks around the name are ignored,
//     and so is text after the first "]". A line that starts with "[" but
//     has no "]" opens nothing and is read like any other line ("[x=1" is a
//     key "[x"). A section whose name occurs earlier in the file (in any
//     letter case) is passed over together with its keys: the first one wins.
//   - "key=value" defines a key of the current section, split at the first
//     "="; blanks around key and value are removed, and then one pair of
//     matching quotes (' or ") around the whole value. A key defined again
//     in the same section is passed over: the first value wins, as with the
//     Windows profile-string functions.
//   - Lines without "=", keys with an empty name and keys before the first
//     section are ignored. There are no escapes and no continuation lines.
// Section and key names are compared without regard to case (letters a to z
// only; bytes from 0x80 up compare as they are).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace twinscope {

class IniFile {
public:
    // Reads the file at path. When it cannot be read the content is empty and
    // the result false; the reason goes to *error when error is given.
    bool Open(const std::string& path, std::string* error = nullptr);
    // Takes the content from bytes, with the same rules as Open.
    void Parse(std::string_view bytes);

    // Section names as written in the file, in file order, each once.
    std::vector<std::string> SectionNames() const;
    // Key names of a section as first written, in file order; empty when the
    // section does not exist.
    std::vector<std::string> KeyNames(std::string_view section) const;
    // The value of a key, or def when the section or the key does not exist.
    // A key written "key=" exists and has the empty value.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;

private:
    struct Key {
        std::string name;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Key> keys;
        std::unordered_map<std::string, std::size_t> keyIndex;  // upper-cased name
    };

    const Section* FindSection(std::string_view name) const;

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;  // upper-cased name
};

}  // namespace twinscope
