// Keyword and operator tables of the shape lexers, from the languages'
// reference manuals: one pair per language of the C family, one per other
// family. Contextual words that are common variable names (get, set, value,
// data, field) are left out. Shell and Perl also list their builtin commands
// and functions, and Go its predeclared types and functions: there they
// carry the meaning that keywords carry elsewhere, and renaming one is never
// a mere rename. The case-insensitive languages list lower case.
#include <string_view>

#include "engine/internal/ShapeVocabulary.h"

namespace twinscope::shape {

namespace {

using namespace std::string_view_literals;

// clang-format off

// Preprocessor directives and the words after "@" (annotations, Objective-C
// directives) are kept by the lexer itself. C++ and Objective-C add to C.

constexpr std::string_view kC[] = {
    "auto"sv, "break"sv, "case"sv, "char"sv, "const"sv, "continue"sv, "default"sv, "do"sv,
    "double"sv, "else"sv, "enum"sv, "extern"sv, "float"sv, "for"sv, "goto"sv, "if"sv, "inline"sv,
    "int"sv, "long"sv, "register"sv, "restrict"sv, "return"sv, "short"sv, "signed"sv, "sizeof"sv,
    "static"sv, "struct"sv, "switch"sv, "typedef"sv, "union"sv, "unsigned"sv, "void"sv,
    "volatile"sv, "while"sv, "_Alignas"sv, "_Alignof"sv, "_Atomic"sv, "_Bool"sv, "_Complex"sv,
    "_Generic"sv, "_Imaginary"sv, "_Noreturn"sv, "_Static_assert"sv, "_Thread_local"sv, "alignas"sv,
    "alignof"sv, "bool"sv, "constexpr"sv, "false"sv, "nullptr"sv, "static_assert"sv,
    "thread_local"sv, "true"sv, "typeof"sv, "typeof_unqual"sv, "NULL"sv,
};

// Stacked on kC in the C++ and Objective-C rows of TablesOf, so words already in kC ("alignas",
// "bool", "constexpr", "thread_local") are not repeated here. The C row takes kC alone, which
// leaves "class" or "new" an ordinary identifier in C source. Moving a word from here into kC
// would change C as well.
constexpr std::string_view kCpp[] = {
    "and"sv, "and_eq"sv, "asm"sv, "bitand"sv, "bitor"sv, "catch"sv, "char8_t"sv, "char16_t"sv,
    "char32_t"sv, "class"sv, "compl"sv, "concept"sv, "consteval"sv, "constinit"sv, "const_cast"sv,
    "co_await"sv, "co_return"sv, "co_yield"sv, "decltype"sv, "delete"sv, "dynamic_cast"sv,
    "explicit"sv, "export"sv, "friend"sv, "mutable"sv, "namespace"sv, "new"sv, "noexcept"sv,
    "not"sv, "not_eq"sv, "operator"sv, "or"sv, "or_eq"sv, "private"sv, "protected"sv, "public"sv,
    "reinterpret_cast"sv, "requires"sv, "static_cast"sv, "template"sv, "this"sv, "throw"sv, "try"sv,
    "typeid"sv, "typename"sv, "using"sv, "virtual"sv, "wchar_t"sv, "xor"sv, "xor_eq"sv, "final"sv,
    "override"sv,
};

// Third layer, over kC and kCpp. Only bare words belong here, since the words after "@" never
// depend on this table. "nil" and "Nil" are separate entries because the row compares with case.
constexpr std::string_view kObjC[] = {
    "id"sv, "self"sv, "super"sv, "nil"sv, "Nil"sv, "YES"sv, "NO"sv, "SEL"sv, "IMP"sv, "BOOL"sv,
    "instancetype"sv, "in"sv, "out"sv, "inout"sv, "bycopy"sv, "byref"sv, "oneway"sv, "__block"sv,
    "__weak"sv, "__strong"sv,
};

// Stands alone: the Java row does not include kC, so shared words such as "if" and "while" are
// spelled out again and a word removed here is not supplied by another table. "const" and "goto"
// are reserved in Java although the language gives them no use. Contextual words such as "record"
// and "yield" are listed too, so a variable with such a name matches as a keyword.
constexpr std::string_view kJava[] = {
    "abstract"sv, "assert"sv, "boolean"sv, "break"sv, "byte"sv, "case"sv, "catch"sv, "char"sv,
    "class"sv, "const"sv, "continue"sv, "default"sv, "do"sv, "double"sv, "else"sv, "enum"sv,
    "extends"sv, "final"sv, "finally"sv, "float"sv, "for"sv, "goto"sv, "if"sv, "implements"sv,
    "import"sv, "instanceof"sv, "int"sv, "interface"sv, "long"sv, "native"sv, "new"sv, "package"sv,
    "private"sv, "protected"sv, "public"sv, "return"sv, "short"sv, "static"sv, "strictfp"sv,
    "super"sv, "switch"sv, "synchronized"sv, "this"sv, "throw"sv, "throws"sv, "transient"sv,
    "try"sv, "void"sv, "volatile"sv, "while"sv, "true"sv, "false"sv, "null"sv, "var"sv, "record"sv,
    "sealed"sv, "permits"sv, "yield"sv,
};

// Complete without kC, like the Java table. Contextual words that mostly appear in declarations
// and queries ("where", "when", "partial", "init") are in, while "get", "set" and "value" stay
// out, so an accessor's "get" finds no match here.
constexpr std::string_view kCSharp[] = {
    "abstract"sv, "as"sv, "base"sv, "bool"sv, "break"sv, "byte"sv, "case"sv, "catch"sv, "char"sv,
    "checked"sv, "class"sv, "const"sv, "continue"sv, "decimal"sv, "default"sv, "delegate"sv, "do"sv,
    "double"sv, "else"sv, "enum"sv, "event"sv, "explicit"sv, "extern"sv, "false"sv, "finally"sv,
    "fixed"sv, "float"sv, "for"sv, "foreach"sv, "goto"sv, "if"sv, "implicit"sv, "in"sv, "int"sv,
    "interface"sv, "internal"sv, "is"sv, "lock"sv, "long"sv, "namespace"sv, "new"sv, "null"sv,
    "object"sv, "operator"sv, "out"sv, "override"sv, "params"sv, "private"sv, "protected"sv,
    "public"sv, "readonly"sv, "ref"sv, "return"sv, "sbyte"sv, "sealed"sv, "short"sv, "sizeof"sv,
    "stackalloc"sv, "static"sv, "string"sv, "struct"sv, "switch"sv, "this"sv, "throw"sv, "true"sv,
    "try"sv, "typeof"sv, "uint"sv, "ulong"sv, "unchecked"sv, "unsafe"sv, "ushort"sv, "using"sv,
    "virtual"sv, "void"sv, "volatile"sv, "while"sv, "async"sv, "await"sv, "var"sv, "dynamic"sv,
    "nameof"sv, "when"sv, "where"sv, "yield"sv, "record"sv, "init"sv, "partial"sv,
};

// Used by two rows, JavaScript and TypeScript, so a word added here becomes a keyword in both; one
// that is special only in TypeScript belongs in kTypeScript. "undefined" is a global name rather
// than a reserved word in the language, but is treated like "null".
constexpr std::string_view kJavaScript[] = {
    "break"sv, "case"sv, "catch"sv, "class"sv, "const"sv, "continue"sv, "debugger"sv, "default"sv,
    "delete"sv, "do"sv, "else"sv, "export"sv, "extends"sv, "false"sv, "finally"sv, "for"sv,
    "function"sv, "if"sv, "import"sv, "in"sv, "instanceof"sv, "new"sv, "null"sv, "return"sv,
    "super"sv, "switch"sv, "this"sv, "throw"sv, "true"sv, "try"sv, "typeof"sv, "var"sv, "void"sv,
    "while"sv, "with"sv, "yield"sv, "let"sv, "static"sv, "await"sv, "async"sv, "of"sv,
    "undefined"sv,
};

// TypeScript adds to JavaScript.
constexpr std::string_view kTypeScript[] = {
    "abstract"sv, "any"sv, "as"sv, "asserts"sv, "bigint"sv, "boolean"sv, "declare"sv, "enum"sv,
    "implements"sv, "infer"sv, "interface"sv, "is"sv, "keyof"sv, "namespace"sv, "never"sv,
    "number"sv, "object"sv, "private"sv, "protected"sv, "public"sv, "readonly"sv, "satisfies"sv,
    "string"sv, "symbol"sv, "type"sv, "unique"sv, "unknown"sv, "override"sv, "accessor"sv,
};

// The words up to "var" are Go's reserved ones; those from "true" on are predeclared names, which
// Go lets a program redeclare. A local variable called "len" or "max" therefore still matches this
// table. The row compares with case, so an exported method "Close" does not match "close".
constexpr std::string_view kGo[] = {
    "break"sv, "case"sv, "chan"sv, "const"sv, "continue"sv, "default"sv, "defer"sv, "else"sv,
    "fallthrough"sv, "for"sv, "func"sv, "go"sv, "goto"sv, "if"sv, "import"sv, "interface"sv,
    "map"sv, "package"sv, "range"sv, "return"sv, "select"sv, "struct"sv, "switch"sv, "type"sv,
    "var"sv, "true"sv, "false"sv, "nil"sv, "iota"sv, "bool"sv, "byte"sv, "complex64"sv,
    "complex128"sv, "error"sv, "float32"sv, "float64"sv, "int"sv, "int8"sv, "int16"sv, "int32"sv,
    "int64"sv, "rune"sv, "string"sv, "uint"sv, "uint8"sv, "uint16"sv, "uint32"sv, "uint64"sv,
    "uintptr"sv, "any"sv, "append"sv, "cap"sv, "clear"sv, "close"sv, "copy"sv, "delete"sv, "len"sv,
    "make"sv, "max"sv, "min"sv, "new"sv, "panic"sv, "print"sv, "println"sv, "recover"sv,
};

// Besides the words in use, this holds the ones Rust reserves without giving them a meaning yet
// ("become", "priv", "unsized") and the primitive type names, which are not keywords in the
// grammar. "self" (the value) and "Self" (the type) differ only in case and need an entry each.
constexpr std::string_view kRust[] = {
    "as"sv, "async"sv, "await"sv, "break"sv, "const"sv, "continue"sv, "crate"sv, "dyn"sv, "else"sv,
    "enum"sv, "extern"sv, "false"sv, "fn"sv, "for"sv, "if"sv, "impl"sv, "in"sv, "let"sv, "loop"sv,
    "match"sv, "mod"sv, "move"sv, "mut"sv, "pub"sv, "ref"sv, "return"sv, "self"sv, "Self"sv,
    "static"sv, "struct"sv, "super"sv, "trait"sv, "true"sv, "type"sv, "union"sv, "unsafe"sv,
    "use"sv, "where"sv, "while"sv, "abstract"sv, "become"sv, "box"sv, "do"sv, "final"sv, "macro"sv,
    "override"sv, "priv"sv, "typeof"sv, "unsized"sv, "virtual"sv, "yield"sv, "try"sv, "bool"sv,
    "char"sv, "str"sv, "i8"sv, "i16"sv, "i32"sv, "i64"sv, "i128"sv, "isize"sv, "u8"sv, "u16"sv,
    "u32"sv, "u64"sv, "u128"sv, "usize"sv, "f32"sv, "f64"sv,
};

// Case matters in two pairs: "Any" and "any", "Self" and "self". Unlike the Rust table this one
// has no type names: "Int" and "String" are standard library types in Swift and match nothing
// here.
constexpr std::string_view kSwift[] = {
    "associatedtype"sv, "class"sv, "deinit"sv, "enum"sv, "extension"sv, "fileprivate"sv, "func"sv,
    "import"sv, "init"sv, "inout"sv, "internal"sv, "let"sv, "open"sv, "operator"sv, "private"sv,
    "precedencegroup"sv, "protocol"sv, "public"sv, "rethrows"sv, "static"sv, "struct"sv,
    "subscript"sv, "typealias"sv, "var"sv, "break"sv, "case"sv, "catch"sv, "continue"sv,
    "default"sv, "defer"sv, "do"sv, "else"sv, "fallthrough"sv, "for"sv, "guard"sv, "if"sv, "in"sv,
    "repeat"sv, "return"sv, "throw"sv, "switch"sv, "where"sv, "while"sv, "Any"sv, "as"sv, "await"sv,
    "false"sv, "is"sv, "nil"sv, "self"sv, "Self"sv, "super"sv, "throws"sv, "true"sv, "try"sv,
    "async"sv, "some"sv, "any"sv, "convenience"sv, "final"sv, "lazy"sv, "mutating"sv,
    "nonmutating"sv, "optional"sv, "override"sv, "required"sv, "weak"sv, "unowned"sv,
};

// Mixes hard keywords with soft ones and modifiers ("by", "init", "open", "inner"), which Kotlin
// also accepts as identifiers. "data", "value", "field", "get" and "set" are absent, so in "data
// class" only "class" is matched.
constexpr std::string_view kKotlin[] = {
    "as"sv, "break"sv, "class"sv, "continue"sv, "do"sv, "else"sv, "false"sv, "for"sv, "fun"sv,
    "if"sv, "in"sv, "interface"sv, "is"sv, "null"sv, "object"sv, "package"sv, "return"sv, "super"sv,
    "this"sv, "throw"sv, "true"sv, "try"sv, "typealias"sv, "typeof"sv, "val"sv, "var"sv, "when"sv,
    "while"sv, "by"sv, "catch"sv, "constructor"sv, "finally"sv, "import"sv, "init"sv, "where"sv,
    "abstract"sv, "actual"sv, "annotation"sv, "companion"sv, "const"sv, "crossinline"sv, "enum"sv,
    "expect"sv, "external"sv, "final"sv, "infix"sv, "inline"sv, "inner"sv, "internal"sv,
    "lateinit"sv, "noinline"sv, "open"sv, "operator"sv, "out"sv, "override"sv, "private"sv,
    "protected"sv, "public"sv, "reified"sv, "sealed"sv, "suspend"sv, "tailrec"sv, "vararg"sv,
};

// Covers both generations of the language in one list: "forSome" exists only in Scala 2, while
// "given", "then", "enum" and "export" are keywords of Scala 3. Older code that uses one of the
// newer words as a name has it matched as a keyword.
constexpr std::string_view kScala[] = {
    "abstract"sv, "case"sv, "catch"sv, "class"sv, "def"sv, "do"sv, "else"sv, "extends"sv, "false"sv,
    "final"sv, "finally"sv, "for"sv, "forSome"sv, "if"sv, "implicit"sv, "import"sv, "lazy"sv,
    "match"sv, "new"sv, "null"sv, "object"sv, "override"sv, "package"sv, "private"sv, "protected"sv,
    "return"sv, "sealed"sv, "super"sv, "this"sv, "throw"sv, "trait"sv, "try"sv, "true"sv, "type"sv,
    "val"sv, "var"sv, "while"sv, "with"sv, "yield"sv, "given"sv, "using"sv, "then"sv, "enum"sv,
    "export"sv,
};

// PHP keywords are case-insensitive: lower case here.
constexpr std::string_view kPhp[] = {
    "abstract"sv, "and"sv, "array"sv, "as"sv, "break"sv, "callable"sv, "case"sv, "catch"sv,
    "class"sv, "clone"sv, "const"sv, "continue"sv, "declare"sv, "default"sv, "die"sv, "do"sv,
    "echo"sv, "else"sv, "elseif"sv, "empty"sv, "enddeclare"sv, "endfor"sv, "endforeach"sv,
    "endif"sv, "endswitch"sv, "endwhile"sv, "eval"sv, "exit"sv, "extends"sv, "final"sv, "finally"sv,
    "fn"sv, "for"sv, "foreach"sv, "function"sv, "global"sv, "goto"sv, "if"sv, "implements"sv,
    "include"sv, "include_once"sv, "instanceof"sv, "insteadof"sv, "interface"sv, "isset"sv,
    "list"sv, "match"sv, "namespace"sv, "new"sv, "or"sv, "print"sv, "private"sv, "protected"sv,
    "public"sv, "readonly"sv, "require"sv, "require_once"sv, "return"sv, "static"sv, "switch"sv,
    "throw"sv, "trait"sv, "try"sv, "unset"sv, "use"sv, "var"sv, "while"sv, "xor"sv, "yield"sv,
    "true"sv, "false"sv, "null"sv, "self"sv, "parent"sv,
};

// Operators of two bytes or more; each language adds to the C ones.

constexpr std::string_view kCOps[] = {
    "..."sv, "->"sv, "++"sv, "--"sv, "<<"sv, ">>"sv, "<="sv, ">="sv, "=="sv, "!="sv, "&&"sv, "||"sv,
    "+="sv, "-="sv, "*="sv, "/="sv, "%="sv, "&="sv, "|="sv, "^="sv, "<<="sv, ">>="sv, "##"sv,
};

// Two entries extend a shorter one in kCOps: "->*" begins with "->" and "<=>" with "<=". The rows
// name kCOps first, so a search that stopped at the first hit would cut "a <=> b" into "<=" and
// ">". The longest match has to be sought over both lists together.
constexpr std::string_view kCppOps[] = {
    "::"sv, ".*"sv, "->*"sv, "<=>"sv,
};

// The order inside a C family list is not longest first: ">>>" stands before ">>>=", and kCOps
// adds ">>" and ">>=" as further prefixes. For "x >>>= 2" all four agree with the text up to their
// own length, and only the four-byte one is the right token. "->" is in kCOps as well, so the
// lists of a row may overlap.
constexpr std::string_view kJavaOps[] = {
    ">>>"sv, ">>>="sv, "::"sv, "->"sv,
};

constexpr std::string_view kCSharpOps[] = {
    "??"sv, "?\?="sv, "?."sv, "=>"sv, "::"sv,
};

// Shared by the JavaScript and TypeScript rows. "===" and "!==" extend "==" and "!=" from kCOps:
// if the shorter one won, "a === b" would give "==" followed by a stray "=", and strict and loose
// comparison would share their first token.
constexpr std::string_view kJavaScriptOps[] = {
    "==="sv, "!=="sv, "**"sv, "**="sv, "??"sv, "?\?="sv, "?."sv, "=>"sv, ">>>"sv, ">>>="sv, "&&="sv,
    "||="sv,
};

// Shows why such operators are kept per language instead of in kCOps: "x<-1" compares x with minus
// one in C, but Go reads "<-" there as the channel operator. "&^" is Go's bit clear, while in C
// the two bytes can never be one token.
constexpr std::string_view kGoOps[] = {
    ":="sv, "<-"sv, "&^"sv, "&^="sv,
};

// "..=" extends "..", so "0..=9" must take three bytes for the inclusive range. "->" and "..." are
// not repeated, because the row already gets them from kCOps.
constexpr std::string_view kRustOps[] = {
    "::"sv, "=>"sv, ".."sv, "..="sv,
};

// The half-open range "..<" needs its own entry; without it "0..<5" would fall apart into single
// bytes. The closed range "..." and the arrow "->" come from kCOps.
constexpr std::string_view kSwiftOps[] = {
    "..<"sv, "??"sv, "==="sv, "!=="sv, "?."sv,
};

// "!!" is one operator in Kotlin, the non-null assertion, but two negations in C, so it cannot
// move to kCOps. ".." precedes "..<" here, another case where the first hit is not the longest.
constexpr std::string_view kKotlinOps[] = {
    "?."sv, "?:"sv, "!!"sv, "::"sv, ".."sv, "==="sv, "!=="sv, "..<"sv,
};

// Scala lets programs define operators of their own as method names, so no list can be complete.
// These are mainly the ones with a fixed role in the syntax: "<-" in a for generator, "=>" in
// functions and cases, and "<:", ">:" and "<%" as type bounds.
constexpr std::string_view kScalaOps[] = {
    "=>"sv, "<-"sv, "::"sv, "<:"sv, ">:"sv, "<%"sv,
};

// "?->" contains the "->" of kCOps one byte later. Without the longer entry, "$a?->b" would read
// as "?" and then "->", which looks like the start of a conditional. ".=" is string append and has
// no counterpart in C.
constexpr std::string_view kPhpOps[] = {
    "==="sv, "!=="sv, "<=>"sv, "??"sv, "?\?="sv, "?->"sv, "=>"sv, "::"sv, ".="sv, "**"sv, "**="sv,
};

// Compared with case, so "None", "True" and "False" keep their capital and a name "none" does not
// match. "match" and "case" are keywords to Python only in certain positions, yet match everywhere
// through this table. Builtin functions such as "print" and "len" are not listed, in contrast to
// Go, Shell and Perl.
constexpr std::string_view kPythonKeywords[] = {
    "False"sv, "None"sv, "True"sv, "and"sv, "as"sv, "assert"sv, "async"sv, "await"sv, "break"sv,
    "class"sv, "continue"sv, "def"sv, "del"sv, "elif"sv, "else"sv, "except"sv, "finally"sv, "for"sv,
    "from"sv, "global"sv, "if"sv, "import"sv, "in"sv, "is"sv, "lambda"sv, "nonlocal"sv, "not"sv,
    "or"sv, "pass"sv, "raise"sv, "return"sv, "try"sv, "while"sv, "with"sv, "yield"sv, "match"sv,
    "case"sv,
};

// From here on each operator table is the whole list for its language, as these rows do not take
// kCOps. Three-byte entries come first, so "**=" precedes "**" and "//=" precedes "//". There is
// no "++": Python reads "++x" as two unary plus signs. "//" is floor division here, not a comment.
constexpr std::string_view kPythonOperators[] = {
    "**="sv, "//="sv, ">>="sv, "<<="sv, "..."sv, "->"sv, ":="sv, "**"sv, "//"sv, "<<"sv, ">>"sv,
    "<="sv, ">="sv, "=="sv, "!="sv, "+="sv, "-="sv, "*="sv, "/="sv, "%="sv, "&="sv, "|="sv, "^="sv,
    "@="sv,
};

// The reserved words run up to "coproc"; the builtin commands follow. Programs found through the
// path, such as "grep" or "ls", are not part of the shell and are not listed. "[[" and "]]" are in
// the operator table instead.
constexpr std::string_view kShellKeywords[] = {
    "if"sv, "then"sv, "else"sv, "elif"sv, "fi"sv, "case"sv, "esac"sv, "for"sv, "select"sv,
    "while"sv, "until"sv, "do"sv, "done"sv, "in"sv, "function"sv, "time"sv, "coproc"sv, "alias"sv,
    "bg"sv, "bind"sv, "break"sv, "builtin"sv, "caller"sv, "cd"sv, "command"sv, "compgen"sv,
    "complete"sv, "continue"sv, "declare"sv, "dirs"sv, "disown"sv, "echo"sv, "enable"sv, "eval"sv,
    "exec"sv, "exit"sv, "export"sv, "false"sv, "fc"sv, "fg"sv, "getopts"sv, "hash"sv, "help"sv,
    "history"sv, "jobs"sv, "kill"sv, "let"sv, "local"sv, "logout"sv, "mapfile"sv, "popd"sv,
    "printf"sv, "pushd"sv, "pwd"sv, "read"sv, "readarray"sv, "readonly"sv, "return"sv, "set"sv,
    "shift"sv, "shopt"sv, "source"sv, "suspend"sv, "test"sv, "times"sv, "trap"sv, "true"sv,
    "type"sv, "typeset"sv, "ulimit"sv, "umask"sv, "unalias"sv, "unset"sv, "wait"sv,
};

// Longer entries come first, which matters for shared prefixes: "$((" must be tried before "$(",
// or the arithmetic "$((1+2))" would open as a command substitution followed by "(". In the same
// way "<<<" (here-string) and "<<-" (here-document with tabs stripped) precede "<<". Keep new
// three-byte operators in the first group.
constexpr std::string_view kShellOperators[] = {
    "$(("sv, ";;&"sv, "&>>"sv, "<<<"sv, "<<-"sv, "&&"sv, "||"sv, ";;"sv, ";&"sv, "<<"sv, ">>"sv,
    "<&"sv, ">&"sv, "<>"sv, ">|"sv, "&>"sv, "|&"sv, "[["sv, "]]"sv, "(("sv, "))"sv, "$("sv, "${"sv,
    "=="sv, "!="sv, "=~"sv, "+="sv, "-="sv, "<="sv, ">="sv, "++"sv, "--"sv, "**"sv,
};

// The string comparisons ("eq", "lt", "cmp"), the repetition operator "x" and the low-precedence
// "and", "or", "not" are spelled as words, so they are here and not in kPerlOperators. "croak",
// "confess" and "carp" come from the standard Carp module, not from the language, but are listed
// next to "die" and "warn".
constexpr std::string_view kPerlKeywords[] = {
    "if"sv, "elsif"sv, "else"sv, "unless"sv, "while"sv, "until"sv, "for"sv, "foreach"sv, "do"sv,
    "last"sv, "next"sv, "redo"sv, "goto"sv, "return"sv, "my"sv, "our"sv, "local"sv, "state"sv,
    "sub"sv, "package"sv, "use"sv, "no"sv, "require"sv, "BEGIN"sv, "END"sv, "and"sv, "or"sv,
    "not"sv, "xor"sv, "eq"sv, "ne"sv, "lt"sv, "gt"sv, "le"sv, "ge"sv, "cmp"sv, "x"sv, "defined"sv,
    "undef"sv, "wantarray"sv, "__PACKAGE__"sv, "__FILE__"sv, "__LINE__"sv, "__SUB__"sv, "print"sv,
    "printf"sv, "say"sv, "push"sv, "pop"sv, "shift"sv, "unshift"sv, "splice"sv, "split"sv, "join"sv,
    "map"sv, "grep"sv, "sort"sv, "reverse"sv, "keys"sv, "values"sv, "each"sv, "delete"sv,
    "exists"sv, "die"sv, "warn"sv, "eval"sv, "open"sv, "close"sv, "binmode"sv, "chomp"sv, "chop"sv,
    "length"sv, "substr"sv, "index"sv, "rindex"sv, "sprintf"sv, "lc"sv, "uc"sv, "lcfirst"sv,
    "ucfirst"sv, "ref"sv, "bless"sv, "scalar"sv, "exit"sv, "chdir"sv, "mkdir"sv, "rmdir"sv,
    "unlink"sv, "opendir"sv, "readdir"sv, "closedir"sv, "system"sv, "exec"sv, "time"sv,
    "localtime"sv, "sleep"sv, "wait"sv, "abs"sv, "int"sv, "sqrt"sv, "hex"sv, "oct"sv, "ord"sv,
    "chr"sv, "pack"sv, "unpack"sv, "local"sv, "croak"sv, "confess"sv, "carp"sv,
};

// Three-byte entries first, so "..." is met before ".." and "//=" before "//". "//" is the
// defined-or operator in Perl: "$x // 0" yields 0 only when $x is undefined.
constexpr std::string_view kPerlOperators[] = {
    "**="sv, "||="sv, "&&="sv, "//="sv, "<=>"sv, "<<="sv, ">>="sv, "..."sv, "->"sv, "=>"sv, "::"sv,
    "++"sv, "--"sv, "**"sv, "=~"sv, "!~"sv, "=="sv, "!="sv, "<="sv, ">="sv, "&&"sv, "||"sv, "//"sv,
    ".."sv, "<<"sv, ">>"sv, "+="sv, "-="sv, "*="sv, "/="sv, ".="sv, "%="sv, "|="sv, "&="sv, "^="sv,
};

// "defined?" includes its question mark, so it can match only if the word compared with the table
// was read with that byte. "BEGIN" and "begin", "END" and "end" are different keywords and rely on
// comparison with case. The words from "require" on are methods in Ruby, listed because they act
// as declarations or control flow.
constexpr std::string_view kRubyKeywords[] = {
    "__ENCODING__"sv, "__LINE__"sv, "__FILE__"sv, "BEGIN"sv, "END"sv, "alias"sv, "and"sv, "begin"sv,
    "break"sv, "case"sv, "class"sv, "def"sv, "defined?"sv, "do"sv, "else"sv, "elsif"sv, "end"sv,
    "ensure"sv, "false"sv, "for"sv, "if"sv, "in"sv, "module"sv, "next"sv, "nil"sv, "not"sv, "or"sv,
    "redo"sv, "rescue"sv, "retry"sv, "return"sv, "self"sv, "super"sv, "then"sv, "true"sv, "undef"sv,
    "unless"sv, "until"sv, "when"sv, "while"sv, "yield"sv, "require"sv, "require_relative"sv,
    "include"sv, "extend"sv, "attr_accessor"sv, "attr_reader"sv, "attr_writer"sv, "private"sv,
    "protected"sv, "public"sv, "raise"sv,
};

// Ordered with the three-byte entries in front, so "===" (case equality) is found before "==" and
// "<=>" before "<=". "&." is the safe navigation call, which must not be split into "&" and ".".
constexpr std::string_view kRubyOperators[] = {
    "**="sv, "<=>"sv, "==="sv, "..."sv, "<<="sv, ">>="sv, "&&="sv, "||="sv, "&."sv, "::"sv, "->"sv,
    "=>"sv, "**"sv, "=="sv, "!="sv, "=~"sv, "!~"sv, "<="sv, ">="sv, "&&"sv, "||"sv, "<<"sv, ">>"sv,
    ".."sv, "+="sv, "-="sv, "*="sv, "/="sv, "%="sv, "|="sv, "&="sv, "^="sv,
};

// The SQL row has its case flag set, so an entry with a capital could never equal a word folded to
// lower case; "SELECT" is found as "select". Several dialects are merged ("varchar2",
// "auto_increment", "ilike", and both "elsif" and "elseif"). Type and function names are included,
// so a column called "date" or "count" matches as a keyword as well.
constexpr std::string_view kSqlKeywords[] = {
    "select"sv, "from"sv, "where"sv, "and"sv, "or"sv, "not"sv, "null"sv, "is"sv, "in"sv,
    "between"sv, "like"sv, "ilike"sv, "exists"sv, "all"sv, "any"sv, "some"sv, "distinct"sv, "as"sv,
    "on"sv, "join"sv, "inner"sv, "outer"sv, "left"sv, "right"sv, "full"sv, "cross"sv, "natural"sv,
    "using"sv, "group"sv, "by"sv, "having"sv, "order"sv, "asc"sv, "desc"sv, "limit"sv, "offset"sv,
    "fetch"sv, "first"sv, "next"sv, "rows"sv, "row"sv, "only"sv, "top"sv, "union"sv, "intersect"sv,
    "except"sv, "minus"sv, "insert"sv, "into"sv, "values"sv, "update"sv, "set"sv, "delete"sv,
    "merge"sv, "create"sv, "alter"sv, "drop"sv, "truncate"sv, "table"sv, "view"sv, "index"sv,
    "unique"sv, "primary"sv, "key"sv, "foreign"sv, "references"sv, "constraint"sv, "check"sv,
    "default"sv, "column"sv, "add"sv, "rename"sv, "to"sv, "database"sv, "schema"sv, "sequence"sv,
    "trigger"sv, "procedure"sv, "function"sv, "returns"sv, "return"sv, "begin"sv, "end"sv,
    "declare"sv, "if"sv, "else"sv, "elsif"sv, "elseif"sv, "then"sv, "case"sv, "when"sv, "while"sv,
    "loop"sv, "for"sv, "each"sv, "do"sv, "exec"sv, "execute"sv, "call"sv, "with"sv, "recursive"sv,
    "grant"sv, "revoke"sv, "commit"sv, "rollback"sv, "savepoint"sv, "transaction"sv, "start"sv,
    "cast"sv, "convert"sv, "coalesce"sv, "nullif"sv, "count"sv, "sum"sv, "avg"sv, "min"sv, "max"sv,
    "true"sv, "false"sv, "unknown"sv, "int"sv, "integer"sv, "smallint"sv, "bigint"sv, "decimal"sv,
    "numeric"sv, "float"sv, "real"sv, "double"sv, "precision"sv, "char"sv, "character"sv,
    "varchar"sv, "varchar2"sv, "nchar"sv, "nvarchar"sv, "text"sv, "date"sv, "time"sv, "timestamp"sv,
    "interval"sv, "boolean"sv, "blob"sv, "clob"sv, "binary"sv, "varbinary"sv, "year"sv, "month"sv,
    "day"sv, "hour"sv, "minute"sv, "second"sv, "zone"sv, "current_date"sv, "current_time"sv,
    "current_timestamp"sv, "current_user"sv, "over"sv, "partition"sv, "window"sv, "range"sv,
    "unbounded"sv, "preceding"sv, "following"sv, "current"sv, "replace"sv, "temporary"sv, "temp"sv,
    "cascade"sv, "restrict"sv, "identity"sv, "auto_increment"sv, "collate"sv, "escape"sv,
    "lateral"sv, "returning"sv, "conflict"sv, "nothing"sv, "materialized"sv, "language"sv,
    "raise"sv, "exception"sv, "perform"sv, "leave"sv, "iterate"sv, "repeat"sv, "until"sv, "open"sv,
    "close"sv, "cursor"sv, "of"sv, "go"sv, "use"sv, "show"sv, "explain"sv, "analyze"sv, "vacuum"sv,
};

// Merges operators of several dialects too. "->>" and "#>>" stand before "->" and "#>", which are
// their prefixes. "<>" and "!=" mean the same in SQL but are two entries, hence two different
// tokens.
constexpr std::string_view kSqlOperators[] = {
    "->>"sv, "#>>"sv, "<>"sv, "<="sv, ">="sv, "!="sv, "||"sv, "::"sv, ":="sv, "=>"sv, "->"sv,
    "#>"sv, "@>"sv, "<@"sv, "**"sv, "!<"sv, "!>"sv, "+="sv, "-="sv, "*="sv, "/="sv, "%="sv, "&="sv,
    "|="sv, "^="sv,
};

// Lower case only, for the same reason as SQL: "Begin" and "BEGIN" are one word in Pascal.
// Operators written as words ("div", "mod", "shl", "xor") belong here. Directives such as "cdecl",
// "overload" and "message" are legal identifiers elsewhere in Pascal code, and match there too.
constexpr std::string_view kPascalKeywords[] = {
    "and"sv, "array"sv, "as"sv, "asm"sv, "begin"sv, "case"sv, "class"sv, "const"sv, "constructor"sv,
    "destructor"sv, "dispinterface"sv, "div"sv, "do"sv, "downto"sv, "else"sv, "end"sv, "except"sv,
    "exports"sv, "file"sv, "finalization"sv, "finally"sv, "for"sv, "function"sv, "goto"sv, "if"sv,
    "implementation"sv, "in"sv, "inherited"sv, "initialization"sv, "inline"sv, "interface"sv,
    "is"sv, "label"sv, "library"sv, "mod"sv, "nil"sv, "not"sv, "object"sv, "of"sv, "on"sv,
    "operator"sv, "or"sv, "out"sv, "packed"sv, "procedure"sv, "program"sv, "property"sv, "raise"sv,
    "record"sv, "repeat"sv, "resourcestring"sv, "set"sv, "shl"sv, "shr"sv, "string"sv, "then"sv,
    "threadvar"sv, "to"sv, "try"sv, "type"sv, "unit"sv, "until"sv, "uses"sv, "var"sv, "while"sv,
    "with"sv, "xor"sv, "true"sv, "false"sv, "self"sv, "generic"sv, "specialize"sv, "absolute"sv,
    "abstract"sv, "assembler"sv, "cdecl"sv, "deprecated"sv, "dynamic"sv, "export"sv, "external"sv,
    "forward"sv, "message"sv, "overload"sv, "override"sv, "pascal"sv, "platform"sv, "private"sv,
    "protected"sv, "public"sv, "published"sv, "register"sv, "reintroduce"sv, "safecall"sv,
    "static"sv, "stdcall"sv, "strict"sv, "virtual"sv,
};

// "(." and ".)" are the alternative spellings of "[" and "]". All entries are two bytes long, so
// none can hide another and their order is free; a three-byte addition would have to come before
// its prefix to keep the pattern of the longer tables.
constexpr std::string_view kPascalOperators[] = {
    ":="sv, "<>"sv, "<="sv, ">="sv, ".."sv, "(."sv, ".)"sv, "**"sv, "+="sv, "-="sv, "*="sv, "/="sv,
    "><"sv, "<<"sv, ">>"sv,
};

// Dotted operators (.eq., .and., .true.) are kept by the lexer itself.
constexpr std::string_view kFortranKeywords[] = {
    "program"sv, "end"sv, "module"sv, "submodule"sv, "contains"sv, "subroutine"sv, "function"sv,
    "result"sv, "recursive"sv, "pure"sv, "elemental"sv, "impure"sv, "use"sv, "only"sv, "implicit"sv,
    "none"sv, "integer"sv, "real"sv, "double"sv, "precision"sv, "complex"sv, "logical"sv,
    "character"sv, "kind"sv, "len"sv, "parameter"sv, "dimension"sv, "allocatable"sv, "allocate"sv,
    "deallocate"sv, "pointer"sv, "target"sv, "intent"sv, "in"sv, "out"sv, "inout"sv, "optional"sv,
    "save"sv, "data"sv, "common"sv, "equivalence"sv, "external"sv, "intrinsic"sv, "public"sv,
    "private"sv, "protected"sv, "value"sv, "volatile"sv, "bind"sv, "call"sv, "return"sv, "if"sv,
    "then"sv, "else"sv, "elseif"sv, "endif"sv, "select"sv, "case"sv, "default"sv, "do"sv, "enddo"sv,
    "while"sv, "continue"sv, "cycle"sv, "exit"sv, "stop"sv, "goto"sv, "go"sv, "to"sv, "format"sv,
    "print"sv, "read"sv, "write"sv, "open"sv, "close"sv, "inquire"sv, "rewind"sv, "backspace"sv,
    "endfile"sv, "type"sv, "class"sv, "extends"sv, "abstract"sv, "interface"sv, "procedure"sv,
    "generic"sv, "operator"sv, "assignment"sv, "associate"sv, "block"sv, "where"sv, "elsewhere"sv,
    "forall"sv, "nullify"sv, "entry"sv, "include"sv, "import"sv, "enum"sv, "enumerator"sv,
    "sequence"sv, "namelist"sv, "endsubroutine"sv, "endfunction"sv, "endmodule"sv, "endprogram"sv,
    "endtype"sv, "endselect"sv, "endinterface"sv, "concurrent"sv, "error"sv, "sync"sv, "all"sv,
    "images"sv,
};

// The same bytes differ in meaning from the C family: "/=" is "not equal", "//" joins strings, and
// "(/" with "/)" encloses an array constructor. That is why the Fortran row must not borrow kCOps.
constexpr std::string_view kFortranOperators[] = {
    "**"sv, "//"sv, "=="sv, "/="sv, "<="sv, ">="sv, "::"sv, "=>"sv, "(/"sv, "/)"sv,
};

// Many entries contain a hyphen, so a word must be read with its hyphens before it is looked up.
// Split at the hyphen, "end-if" would become "end" and "if", both of which are listed too, and one
// scope terminator would pass for two keywords; "comp-3" would leave "comp" and a number. Entries
// are lower case, as the row ignores case. Singular and plural spellings ("zero", "zeros",
// "zeroes") are separate entries.
constexpr std::string_view kCobolKeywords[] = {
    "accept"sv, "access"sv, "add"sv, "advancing"sv, "after"sv, "all"sv, "alphabetic"sv, "also"sv,
    "alter"sv, "alternate"sv, "and"sv, "are"sv, "area"sv, "ascending"sv, "assign"sv, "at"sv,
    "author"sv, "before"sv, "binary"sv, "blank"sv, "block"sv, "bottom"sv, "by"sv, "call"sv,
    "cancel"sv, "character"sv, "characters"sv, "class"sv, "close"sv, "comp"sv, "comp-1"sv,
    "comp-2"sv, "comp-3"sv, "comp-5"sv, "computational"sv, "compute"sv, "configuration"sv,
    "contains"sv, "content"sv, "continue"sv, "copy"sv, "corresponding"sv, "count"sv, "data"sv,
    "date"sv, "day"sv, "debugging"sv, "decimal-point"sv, "declaratives"sv, "delete"sv,
    "delimited"sv, "delimiter"sv, "depending"sv, "descending"sv, "display"sv, "divide"sv,
    "division"sv, "down"sv, "duplicates"sv, "dynamic"sv, "else"sv, "end"sv, "end-add"sv,
    "end-call"sv, "end-compute"sv, "end-delete"sv, "end-divide"sv, "end-evaluate"sv, "end-if"sv,
    "end-multiply"sv, "end-perform"sv, "end-read"sv, "end-return"sv, "end-rewrite"sv,
    "end-search"sv, "end-start"sv, "end-string"sv, "end-subtract"sv, "end-unstring"sv,
    "end-write"sv, "environment"sv, "equal"sv, "error"sv, "evaluate"sv, "exception"sv, "exit"sv,
    "extend"sv, "false"sv, "fd"sv, "file"sv, "file-control"sv, "filler"sv, "first"sv, "for"sv,
    "from"sv, "function"sv, "giving"sv, "global"sv, "go"sv, "goback"sv, "greater"sv, "high-value"sv,
    "high-values"sv, "i-o"sv, "i-o-control"sv, "identification"sv, "if"sv, "in"sv, "index"sv,
    "indexed"sv, "initialize"sv, "input"sv, "input-output"sv, "inspect"sv, "installation"sv,
    "into"sv, "invalid"sv, "is"sv, "just"sv, "justified"sv, "key"sv, "label"sv, "leading"sv,
    "less"sv, "linkage"sv, "low-value"sv, "low-values"sv, "memory"sv, "merge"sv, "mode"sv, "move"sv,
    "multiply"sv, "negative"sv, "next"sv, "not"sv, "null"sv, "nulls"sv, "numeric"sv,
    "object-computer"sv, "occurs"sv, "of"sv, "off"sv, "on"sv, "open"sv, "optional"sv, "or"sv,
    "organization"sv, "other"sv, "output"sv, "overflow"sv, "packed-decimal"sv, "perform"sv, "pic"sv,
    "picture"sv, "pointer"sv, "positive"sv, "procedure"sv, "program"sv, "program-id"sv, "quote"sv,
    "quotes"sv, "random"sv, "read"sv, "record"sv, "records"sv, "redefines"sv, "reference"sv,
    "relative"sv, "release"sv, "remainder"sv, "renames"sv, "replacing"sv, "return"sv, "returning"sv,
    "rewrite"sv, "rounded"sv, "run"sv, "search"sv, "section"sv, "security"sv, "select"sv,
    "sentence"sv, "separate"sv, "sequential"sv, "set"sv, "sign"sv, "size"sv, "sort"sv,
    "source-computer"sv, "space"sv, "spaces"sv, "special-names"sv, "standard"sv, "start"sv,
    "status"sv, "stop"sv, "string"sv, "subtract"sv, "sync"sv, "synchronized"sv, "tallying"sv,
    "test"sv, "than"sv, "then"sv, "through"sv, "thru"sv, "time"sv, "times"sv, "to"sv, "top"sv,
    "trailing"sv, "true"sv, "until"sv, "unstring"sv, "up"sv, "upon"sv, "usage"sv, "use"sv,
    "using"sv, "value"sv, "values"sv, "varying"sv, "when"sv, "with"sv, "working-storage"sv,
    "write"sv, "zero"sv, "zeroes"sv, "zeros"sv, "local-storage"sv, "screen"sv, "report"sv,
};

// Short because COBOL writes most operations as words ("add", "greater", "equal"), which are in
// the keyword table. Single-byte operators are left out here as in the other operator tables.
constexpr std::string_view kCobolOperators[] = {
    "**"sv, ">="sv, "<="sv, "<>"sv,
};

// clang-format on

}  // namespace

// Selects a language's row by the numeric value of its enumerator. The argument must be one of the
// enumerators that have a row, as nothing checks the range at run time. The reference points into
// a static array, so callers may keep it and must not free it; every call for the same language
// yields the same object.
const LanguageTables& TablesOf(ShapeLanguage language) {
    using F = ShapeFamily;
    // No special form. Rows outside the C family all use this one, even where the language has
    // such forms: Python and Shell have "#" comments, Perl and Ruby regex literals. So false in
    // these flags does not tell that a language lacks the form; they mark differences within the C
    // family.
    constexpr LexicalForms kPlain{false, false, false};
    // For JavaScript and TypeScript, where "/" may open a regular expression literal as well as
    // divide. Quotes or "//" inside such a literal must not be taken for a string or a comment.
    constexpr LexicalForms kRegex{true, false, false};
    constexpr LexicalForms kNested{false, true, false};
    // For PHP, where "#" can begin a comment that runs to the end of the line. It must stay off
    // for C and its relatives, in which "#" opens a preprocessor directive.
    constexpr LexicalForms kHash{false, false, true};
    // Row order is the contract: row n belongs to the enumerator with value n, and a swapped pair
    // still compiles. Each row gives the family, the keyword lists, the operator lists, whether
    // case is ignored, and the lexical forms. Lists are layered by naming several, as in {kC,
    // kCpp, kObjC}. The case flag is true for PHP, SQL, Pascal, Fortran and COBOL, whose tables
    // must therefore be lower case. Being static, the array is built once, on the first call.
    static const LanguageTables tables[] = {
        {F::CFamily, {kC}, {kCOps}, false, kPlain},
        {F::CFamily, {kC, kCpp}, {kCOps, kCppOps}, false, kPlain},
        {F::CFamily, {kC, kCpp, kObjC}, {kCOps, kCppOps}, false, kPlain},
        {F::CFamily, {kJava}, {kCOps, kJavaOps}, false, kPlain},
        {F::CFamily, {kCSharp}, {kCOps, kCSharpOps}, false, kPlain},
        {F::CFamily, {kJavaScript}, {kCOps, kJavaScriptOps}, false, kRegex},
        {F::CFamily, {kJavaScript, kTypeScript}, {kCOps, kJavaScriptOps}, false, kRegex},
        {F::CFamily, {kGo}, {kCOps, kGoOps}, false, kPlain},
        {F::CFamily, {kRust}, {kCOps, kRustOps}, false, kNested},
        {F::CFamily, {kSwift}, {kCOps, kSwiftOps}, false, kNested},
        {F::CFamily, {kKotlin}, {kCOps, kKotlinOps}, false, kNested},
        {F::CFamily, {kScala}, {kCOps, kScalaOps}, false, kNested},
        {F::CFamily, {kPhp}, {kCOps, kPhpOps}, true, kHash},
        {F::Python, {kPythonKeywords}, {kPythonOperators}, false, kPlain},
        {F::Shell, {kShellKeywords}, {kShellOperators}, false, kPlain},
        {F::Perl, {kPerlKeywords}, {kPerlOperators}, false, kPlain},
        {F::Ruby, {kRubyKeywords}, {kRubyOperators}, false, kPlain},
        {F::Sql, {kSqlKeywords}, {kSqlOperators}, true, kPlain},
        {F::Pascal, {kPascalKeywords}, {kPascalOperators}, true, kPlain},
        {F::Fortran, {kFortranKeywords}, {kFortranOperators}, true, kPlain},
        {F::Cobol, {kCobolKeywords}, {kCobolOperators}, true, kPlain},
    };
    // Stops the build when a language is counted without a row or a row is added without a
    // language. It compares only the number, 21 rows at present, and cannot notice rows in the
    // wrong order.
    static_assert(std::size(tables) == kShapeLanguageCount);
    // The enumerator's value is the index, counted from 0: value 1 gives the C++ row, 12 the PHP
    // row and 20 the last one, COBOL.
    return tables[static_cast<std::size_t>(language)];
}

}  // namespace twinscope::shape
