// Every public field of a reflected class is either described or marked as not authored: a field
// left out of the description would be silently dropped by scene files, copies of templates,
// saves and the schema. The class definitions are read from the sources with a small scanner
// that knows enough C++ for the headers of this repository (its clang-format style).

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/reflect/TypeRegistry.h"
#include "support/Fixture.h"

namespace
{

// One lexical unit and the line it was read at, counted from 1 within its file; the line is
// carried into the declarations below so that a fault can be reported as file and line.
struct Token
{
    std::string text;
    int line;
};

struct MemberDecl
{
    std::string name;
    // Taken from the access section open when the declaration ended, so a class may switch
    // sections as often as it likes.
    bool isPublic;
    int line;
};

struct ClassDecl
{
    std::string file;
    int line = 0;
    std::vector<std::string> bases; // as written: "Platform::SceneComponent"
    std::vector<MemberDecl> fields; // non-static data members, in declaration order
};

// The cast is needed here and in the calls below: a char with the high bit set may be negative,
// and passing such a value to the character functions is undefined.
bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
// Looks at the first character only, which is enough because Tokenize never starts a word token
// with anything else. Keywords such as "const" and "int" count as identifiers too, so callers
// exclude those that matter to them.
bool IsIdentifier(const std::string& t)
{
    return !t.empty() && IsIdentifierStart(t[0]);
}

// Identifiers, numbers and punctuation ("::" is one token); comments, literals and preprocessor
// lines are dropped.
std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    int line = 1;
    // True until something other than whitespace is met on the line, so an indented "#" still
    // starts a directive while one in the middle of a line does not.
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (c == '\n')
        {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (c == '#' && lineStart)
        {
            // Stops on the newline that ends the directive, not past it, so the main loop counts
            // it and sets lineStart again. A newline after a backslash continues the directive,
            // which keeps the braces of a macro's body from unbalancing the scopes.
            while (i < text.size() && !(text[i] == '\n' && text[i - 1] != '\\'))
            {
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (text.compare(i, 2, "//") == 0)
        {
            i = text.find('\n', i);
            i = i == std::string::npos ? text.size() : i;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0)
        {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            // The skipped text never reaches the newline branch above, so its line breaks are
            // counted here.
            line += static_cast<int>(std::count(text.begin() + static_cast<long>(i),
                                                text.begin() + static_cast<long>(stop), '\n'));
            i = stop;
            continue;
        }
        // Must come before the identifier branch, which would otherwise take the "R" as a name and
        // leave the quote to the ordinary literal branch, where a quote inside the raw text would
        // end it early.
        if (c == 'R' && text.compare(i, 2, "R\"") == 0)
        {
            const std::size_t open = text.find('(', i);
            // The text between the quote and the parenthesis is the delimiter and has to be
            // repeated at the end: R"x( is closed by )x" and a plain R"( by )". If no close is
            // found, the rest of the file is swallowed.
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = text.find(close, open);
            const std::size_t stop = end == std::string::npos ? text.size() : end + close.size();
            line += static_cast<int>(std::count(text.begin() + static_cast<long>(i),
                                                text.begin() + static_cast<long>(stop), '\n'));
            i = stop;
            tokens.push_back({"\"\"", line});
            continue;
        }
        if (c == '"' || c == '\'')
        {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c)
            {
                // A backslash takes the next character with it, so an escaped quote doesn't end
                // the literal.
                j += text[j] == '\\' ? 2 : 1;
            }
            i = j + 1;
            // Every literal becomes the same empty pair of quotes: it still holds its place in the
            // statement, but a brace or semicolon inside it can no longer be taken for structure.
            tokens.push_back({"\"\"", line});
            continue;
        }
        // Numbers and words share this loop but differ in two ways. A number keeps its dots and
        // digit separators, so 1.5f and 1'000 are one token each and the separator isn't read as
        // the start of a character literal. A word ends at a dot, so a.b gives three tokens.
        if (IsIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)))
        {
            std::size_t j = i;
            while (j < text.size() && (IsIdentifierChar(text[j]) || text[j] == '.' ||
                                       (text[j] == '\'' && std::isdigit(static_cast<unsigned char>(c)))))
            {
                if (text[j] == '.' && !std::isdigit(static_cast<unsigned char>(c)))
                {
                    break;
                }
                ++j;
            }
            tokens.push_back({text.substr(i, j - i), line});
            i = j;
            continue;
        }
        // Kept whole so that a lone ":" can be trusted to mean an access section, a base list,
        // member initialisers or a bit-field width.
        if (text.compare(i, 2, "::") == 0)
        {
            tokens.push_back({"::", line});
            i += 2;
            continue;
        }
        // Operators are split into characters. This makes ">>" two closing brackets, which is what
        // the angle counts in the scanner need for nested template arguments.
        tokens.push_back({std::string(1, c), line});
        ++i;
    }
    return tokens;
}

// Keywords that may precede "(" inside a type ("std::function<void()>") rather than name a function.
bool IsTypeKeyword(const std::string& t)
{
    static const std::set<std::string> keywords{
        "void",   "int",   "float", "double",   "bool",   "char",    "short",    "long",    "unsigned",
        "signed", "const", "auto",  "decltype", "sizeof", "alignof", "noexcept", "alignas", "requires"};
    return keywords.count(t) > 0;
}

// Finds class definitions by following braces rather than parsing C++. Scan gathers tokens into a
// statement until ";", "{" or "}" decides what they were: ";" hands a class's statement to
// AddMembers, "{" goes to OpenBrace, which either opens a scope or skips the block, and "}" closes
// a scope. Results gather in `classes` over any number of Scan calls, while the tokens, position
// and scopes are reset for each file.
class Scanner
{
public:
    // Scopes hold pointers to these entries while more are inserted, which works because a
    // std::map never moves its elements. A container that relocates them would leave the outer
    // class's pointer dangling as soon as a nested class is added.
    std::map<std::string, ClassDecl> classes; // by qualified name

    void Scan(const std::string& file, const std::string& text)
    {
        m_File = file;
        m_Tokens = Tokenize(text);
        m_Scopes.clear();
        // The global scope: its empty name makes Qualify return names without a prefix. It stays
        // on the stack throughout, so m_Scopes.back() is valid even after a surplus "}".
        m_Scopes.push_back({Scope::Namespace, "", false, nullptr});
        std::vector<Token> statement;
        for (m_At = 0; m_At < m_Tokens.size(); ++m_At)
        {
            const std::string& t = m_Tokens[m_At].text;
            // Valid only until the scope stack changes, so it is fetched anew for each token and
            // not used after OpenBrace or the pop below.
            Scope& scope = m_Scopes.back();
            if (t == ";")
            {
                // Without a decl there is nowhere to record members, and AddMembers dereferences
                // it unchecked.
                if (scope.kind == Scope::Class && scope.decl)
                {
                    AddMembers(statement, scope);
                }
                statement.clear();
            }
            else if (t == "}")
            {
                // Only braces that opened a scope get here. Those of functions, enums and
                // initialisers are consumed whole by SkipBlock, so each "}" matches one push.
                if (m_Scopes.size() > 1)
                {
                    m_Scopes.pop_back();
                }
                statement.clear();
            }
            else if (t == "{")
            {
                // May leave tokens in the statement on purpose: after "Vec3 m_Size{1.0f}" the
                // words "Vec3 m_Size" stay and are recorded at the following ";".
                OpenBrace(statement);
            }
            else if (statement.empty() && scope.kind == Scope::Class &&
                     (t == "public" || t == "protected" || t == "private") && Next(1) == ":")
            {
                scope.isPublic = t == "public";
                // Steps onto the ":", which the loop then passes, so it doesn't begin the next
                // statement.
                ++m_At;
            }
            else
            {
                statement.push_back(m_Tokens[m_At]);
            }
        }
    }

private:
    struct Scope
    {
        enum Kind
        {
            Namespace,
            Class
        } kind;
        std::string name; // qualified
        bool isPublic;
        // Also null for namespaces, specialisations and unnamed types. The scope is pushed all the
        // same, so that its closing brace pops the right one.
        ClassDecl* decl; // null for templates and local classes: their members are not recorded
    };

    std::string Next(std::size_t ahead) const
    {
        return m_At + ahead < m_Tokens.size() ? m_Tokens[m_At + ahead].text : std::string();
    }

    std::string Qualify(const std::string& name) const
    {
        const std::string& outer = m_Scopes.back().name;
        return outer.empty() ? name : outer + "::" + name;
    }

    // Skips the braces opening at m_At, leaving m_At on the matching "}".
    void SkipBlock()
    {
        // Expects m_At on a "{", which raises the depth to 1 at once; on any other token the depth
        // would still be 0 and it would return without skipping. The caller's loop then moves past
        // the matching "}", so Scan never sees it and pops no scope.
        int depth = 0;
        for (; m_At < m_Tokens.size(); ++m_At)
        {
            const std::string& t = m_Tokens[m_At].text;
            depth += t == "{" ? 1 : (t == "}" ? -1 : 0);
            if (depth == 0)
            {
                return;
            }
        }
    }

    // Whether the tokens before the first top-level "=" declare or define a function.
    static bool IsFunction(const std::vector<Token>& s)
    {
        int angle = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            const std::string& t = s[i].text;
            if (t == "operator")
            {
                return true;
            }
            // From here on it is an initialiser, so a call there doesn't count: "int m_Second =
            // Compute(2)" is a field. "Probe() = default" is still a function because its
            // parenthesis comes first.
            if (t == "=" && angle == 0)
            {
                return false;
            }
            // Only a "<" after an identifier opens template arguments. Parentheses inside them are
            // ignored, so "std::function<void(float)> m_Callback" is not mistaken for a function.
            if (t == "<" && i > 0 && IsIdentifier(s[i - 1].text))
            {
                ++angle;
            }
            else if (t == ">" && angle > 0)
            {
                --angle;
            }
            else if (t == "(" && angle == 0 && i > 0 &&
                     ((IsIdentifier(s[i - 1].text) && !IsTypeKeyword(s[i - 1].text)) || s[i - 1].text == ">"))
            {
                return true;
            }
        }
        return false;
    }

    // A constructor with member initialisers: ") :" at the top level.
    static bool HasMemberInitialisers(const std::vector<Token>& s)
    {
        for (std::size_t i = 1; i < s.size(); ++i)
        {
            if (s[i].text == ":" && s[i - 1].text == ")")
            {
                return true;
            }
        }
        return false;
    }

    // Decides what the "{" at m_At opens, judging by the statement before it. Namespaces and
    // classes push a scope and let Scan go on inside; anything else is skipped to its matching
    // "}", so code in function bodies is never scanned. Whether the statement is cleared
    // afterwards depends on whether more of the same declaration can follow.
    void OpenBrace(std::vector<Token>& statement)
    {
        std::size_t first = 0;
        bool isTemplate = false;
        if (!statement.empty() && statement[0].text == "template")
        {
            // Steps over the parameter list so that `head` is the word after it: for "template
            // <class T> struct Box" it is "struct", and the class scope opens as usual but is
            // marked as a template.
            isTemplate = true;
            int angle = 0;
            for (first = 1; first < statement.size(); ++first)
            {
                angle += statement[first].text == "<" ? 1 : (statement[first].text == ">" ? -1 : 0);
                if (angle == 0)
                {
                    ++first;
                    break;
                }
            }
        }
        const std::string head = first < statement.size() ? statement[first].text : std::string();
        const Scope& scope = m_Scopes.back();
        if (head == "namespace" ||
            (head == "inline" && first + 1 < statement.size() && statement[first + 1].text == "namespace"))
        {
            std::string name;
            for (std::size_t i = first + 1; i < statement.size(); ++i)
            {
                if (statement[i].text != "namespace" && statement[i].text != "inline")
                {
                    // Joins the pieces of a nested name, so "namespace Outer::Inner" opens a
                    // single scope, closed by its single brace.
                    name += statement[i].text;
                }
            }
            m_Scopes.push_back(
                {Scope::Namespace, Qualify(name.empty() ? "(anonymous namespace)" : name), false, nullptr});
            statement.clear();
            return;
        }
        if (head == "extern")
        {
            // A linkage block adds nothing to the names inside it, so the new scope repeats the
            // outer name.
            m_Scopes.push_back({Scope::Namespace, scope.name, false, nullptr});
            statement.clear();
            return;
        }
        if (head == "class" || head == "struct" || head == "union")
        {
            OpenClass(statement, first, isTemplate);
            return;
        }
        if (head == "enum")
        {
            // What follows the enumerators declares members of that type: keep only that.
            SkipBlock();
            statement.clear();
            return;
        }
        const bool function = IsFunction(statement);
        // Tells a brace around a member's initial value from the one that opens the constructor's
        // body. In "Probe() : m_A(1), m_B{2} { ... }" the first brace follows the name m_B and is
        // a value; the second follows "}" and is the body. The check for initialisers is needed
        // because "IsReady() const {" also has a word before its brace.
        const bool initialiserBrace =
            function && HasMemberInitialisers(statement) && m_At > 0 &&
            (IsIdentifier(m_Tokens[m_At - 1].text) || m_Tokens[m_At - 1].text == ">");
        SkipBlock();
        // A finished function body ends its declaration without a ";", so the statement has to be
        // dropped here or it would run into the next member. After a value's brace the declaration
        // goes on and is kept.
        if (function && !initialiserBrace)
        {
            statement.clear();
        }
    }

    // Reads the class head, whose keyword is at `first`, records the class if it has a plain
    // qualified name, and pushes its scope in every case. The statement is cleared so that a
    // declarator after the closing brace forms a statement of its own in the outer class.
    void OpenClass(std::vector<Token>& statement, std::size_t first, bool isTemplate)
    {
        // Structs and unions start out public, classes private.
        const bool isStruct = statement[first].text != "class";
        std::size_t i = first + 1;
        // Attributes and alignment come before the name.
        while (i < statement.size() && (statement[i].text == "[" || statement[i].text == "alignas"))
        {
            const std::string open = statement[i].text == "[" ? "[" : "(";
            const std::string close = open == "[" ? "]" : ")";
            int depth = 0;
            if (open == "(")
            {
                // Moves from the word "alignas" to its parenthesis; otherwise the depth would be 0
                // at the first token and the loop would stop before the argument.
                ++i;
            }
            for (; i < statement.size(); ++i)
            {
                depth += statement[i].text == open ? 1 : (statement[i].text == close ? -1 : 0);
                if (depth == 0)
                {
                    ++i;
                    break;
                }
            }
        }
        const Scope& outer = m_Scopes.back();
        const bool named = i < statement.size() && IsIdentifier(statement[i].text);
        const bool specialisation = named && i + 1 < statement.size() && statement[i + 1].text == "<";
        const std::string name = named ? Qualify(statement[i].text) : Qualify("(unnamed)");
        // A class nested in one that isn't recorded is left out too, since its outer name couldn't
        // be matched.
        const bool recorded = named && !isTemplate && !specialisation &&
                              (outer.kind == Scope::Namespace || outer.decl != nullptr);
        ClassDecl* decl = nullptr;
        if (recorded)
        {
            // Starts from an empty record, so a later definition with the same qualified name
            // replaces the earlier one instead of adding its fields to it.
            decl = &classes[name];
            *decl = ClassDecl{m_File, statement[i].line, {}, {}};
            std::string base;
            int angle = 0;
            bool inBases = false;
            for (std::size_t k = i + 1; k < statement.size(); ++k)
            {
                const std::string& t = statement[k].text;
                if (!inBases)
                {
                    // Skips everything up to the ":", including "final".
                    inBases = t == ":";
                    continue;
                }
                angle += t == "<" ? 1 : (t == ">" ? -1 : 0);
                // Commas inside template arguments belong to the base's name. "public Base,
                // private Other<int, float>" yields "Base" and "Other<int,float>", joined without
                // spaces.
                if (t == "," && angle == 0)
                {
                    decl->bases.push_back(base);
                    base.clear();
                }
                else if (t != "public" && t != "protected" && t != "private" && t != "virtual")
                {
                    base += t;
                }
            }
            if (!base.empty())
            {
                // The last base has no comma after it.
                decl->bases.push_back(base);
            }
        }
        m_Scopes.push_back({Scope::Class, name, isStruct, decl});
        statement.clear();
    }

    // Records the data members declared by one statement, whose braces have already been removed.
    // Needs scope.decl to be set.
    void AddMembers(const std::vector<Token>& s, const Scope& scope)
    {
        static const std::set<std::string> skipped{"using",    "typedef", "friend", "static_assert",
                                                   "template", "enum",    "class",  "struct",
                                                   "union",    "static",  "~",      "operator"};
        // Judging by the first word drops static members, aliases, friends and forward
        // declarations, none of which declares a field of an object.
        if (s.empty() || skipped.count(s[0].text) || IsFunction(s))
        {
            return;
        }
        // Declarators are separated by top-level commas; a declarator's name is its last
        // identifier before an initialiser, an array bound or a bit-field width.
        int depth = 0;
        bool inInitialiser = false;
        const Token* name = nullptr;
        auto flush = [&]
        {
            // Nothing is recorded for a declarator without a name, and both states are reset for
            // the next one.
            if (name)
            {
                scope.decl->fields.push_back({name->text, scope.isPublic, name->line});
            }
            name = nullptr;
            inInitialiser = false;
        };
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            const std::string& t = s[i].text;
            if (t == "(" || t == "[" || (t == "<" && i > 0 && IsIdentifier(s[i - 1].text)))
            {
                ++depth;
                // An array bound ends the declarator's name just as "=" does, so the name found
                // before it stands.
                inInitialiser = inInitialiser || t == "[";
            }
            else if ((t == ")" || t == "]" || t == ">") && depth > 0)
            {
                --depth;
            }
            else if (depth == 0 && t == ",")
            {
                flush();
            }
            else if (depth == 0 && (t == "=" || t == ":"))
            {
                inInitialiser = true;
            }
            else if (depth == 0 && !inInitialiser && IsIdentifier(t) && t != "const" && t != "mutable")
            {
                // Each later identifier replaces the one before, so type names give way to the
                // declared name. For "int m_First = 1, m_Second = Compute(2)" it goes from int to
                // m_First, is recorded at the comma, then takes m_Second; Compute is ignored
                // because it comes after "=".
                name = &s[i];
            }
        }
        // The last declarator ends with the statement, not with a comma.
        flush();
    }

    std::string m_File;
    std::vector<Token> m_Tokens;
    std::size_t m_At = 0;
    std::vector<Scope> m_Scopes;
};

std::string Demangle(const char* mangled)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it has to be released with free rather
    // than delete.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    // If demangling fails the mangled name is returned, which then matches no scanned class and
    // shows up in the report.
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::vector<std::string> PublicFieldNames(const ClassDecl& c)
{
    std::vector<std::string> names;
    for (const MemberDecl& m : c.fields)
    {
        if (m.isPublic)
        {
            names.push_back(m.name);
        }
    }
    return names;
}

// Guards the scanner itself, since a field it missed would let the check further down pass
// wrongly. The probe has a brace inside a literal, a class in a macro and one in a comment, each
// of which would upset a scanner that only counted braces.
TEST(SourceScanner, FindsPublicFieldsPastFunctionsInitialisersAndNestedTypes)
{
    Scanner scanner;
    scanner.Scan("probe.h", R"(
#pragma once
#define NOT_A_CLASS { class Hidden { public: int m_Hidden; }; }
namespace Outer::Inner
{
class Forward;
template <class T>
struct Box { T m_Boxed; };
// class Commented { public: int m_Commented; };
class Probe final : public Base, private Other<int, float>
{
public:
    Probe() : m_A(1), m_B{2} { const char* s = "}"; (void)s; }
    std::function<void(float)> m_Callback{};
    Vec3 m_Size{1.0f, 1.0f, 1.0f};
    int m_First = 1, m_Second = Compute(2);
    std::map<std::string, int> m_Table;
    static constexpr float s_Shared = 1.0f;
    bool IsReady() const { return m_A > 0 && m_B < 3; }
    void Run(int x);
    enum class Mode { On, Off } m_Mode = Mode::On;
    struct Nested
    {
        float m_Deep = 0.0f;
    };

protected:
    int m_A;
private:
    int m_B;
public:
    unsigned m_Bits : 3;
    float m_Last[2];
};
} // namespace Outer::Inner
)");
    ASSERT_EQ(scanner.classes.count("Outer::Inner::Probe"), 1u);
    const ClassDecl& probe = scanner.classes.at("Outer::Inner::Probe");
    EXPECT_EQ(probe.bases, (std::vector<std::string>{"Base", "Other<int,float>"}));
    EXPECT_EQ(PublicFieldNames(probe),
              (std::vector<std::string>{"m_Callback", "m_Size", "m_First", "m_Second", "m_Table", "m_Mode",
                                        "m_Bits", "m_Last"}));
    ASSERT_EQ(probe.fields.size(), 10u); // and the two non-public ones
    EXPECT_EQ(probe.fields[6].name, "m_A");
    EXPECT_FALSE(probe.fields[6].isPublic);
    EXPECT_EQ(probe.line, 10);

    ASSERT_EQ(scanner.classes.count("Outer::Inner::Probe::Nested"), 1u);
    EXPECT_EQ(PublicFieldNames(scanner.classes.at("Outer::Inner::Probe::Nested")),
              std::vector<std::string>{"m_Deep"});
    EXPECT_EQ(scanner.classes.count("Outer::Inner::Box"), 0u); // templates are not reflected
    EXPECT_EQ(scanner.classes.count("Hidden"), 0u);
    EXPECT_EQ(scanner.classes.count("Outer::Inner::Commented"), 0u);
}

// Resolves a base as written in `derived` to a scanned class: the innermost enclosing scope first.
const ClassDecl* FindBase(const std::map<std::string, ClassDecl>& classes, const std::string& derived,
                          std::string base)
{
    if (base.rfind("::", 0) == 0)
    {
        base = base.substr(2);
    }
    std::string scope = derived;
    while (true)
    {
        const std::size_t cut = scope.rfind("::");
        // The first pass cuts off the class's own name. For a base "Platform::Base" of "A::B::C"
        // the names tried are "A::B::Platform::Base", "A::Platform::Base" and "Platform::Base".
        scope = cut == std::string::npos ? std::string() : scope.substr(0, cut);
        const auto it = classes.find(scope.empty() ? base : scope + "::" + base);
        if (it != classes.end())
        {
            return &it->second;
        }
        if (scope.empty())
        {
            // Reached for bases with no recorded definition, such as library types and template
            // instances; the caller ignores these.
            return nullptr;
        }
    }
}

// Compares two views of the same classes: the type registry and the definitions scanned from the
// sources, joined by their qualified C++ names. Faults are gathered, not asserted one by one, so a
// single run lists them all.
TEST(DescribedFields, EveryPublicFieldOfAReflectedClassIsDescribedOrMarkedNotAuthored)
{
    TestSupport::RegisterLayerTypes();
    // Two levels up from the data folder: /repo/tests/data gives /repo.
    const std::filesystem::path root = std::filesystem::path(TRUSS_TEST_DATA_DIR).parent_path().parent_path();
    Scanner scanner;
    for (const char* layer : {"platform", "framework", "lesson", "app"})
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / layer))
        {
            const std::string ext = entry.path().extension().string();
            // Source files are read as well as headers, so a class defined in a .cpp file can be
            // matched too.
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            {
                std::ifstream in(entry.path());
                std::stringstream text;
                text << in.rdbuf();
                scanner.Scan(std::filesystem::relative(entry.path(), root).string(), text.str());
            }
        }
    }

    std::map<std::string, const Platform::TypeInfo*> reflected;
    for (const Platform::TypeInfo* type : Platform::TypeRegistry::Get().All())
    {
        reflected[Demangle(type->GetCppType().name())] = type;
    }
    // With an empty registry the loop below would have nothing to check and the test would pass.
    ASSERT_GT(reflected.size(), 50u);

    std::vector<std::string> faults;
    for (const auto& [cppName, type] : reflected)
    {
        const auto found = scanner.classes.find(cppName);
        if (found == scanner.classes.end())
        {
            faults.push_back(type->GetName() + ": no definition of " + cppName + " found in the sources");
            continue;
        }
        std::set<std::string> described;
        for (const Platform::FieldInfo* field : type->GetAllFields())
        {
            described.insert(field->GetName());
        }
        // Marks made on a reflected base count for the derived type as well, so the whole chain is
        // collected.
        for (const Platform::TypeInfo* t = type; t; t = t->GetBase())
        {
            described.insert(t->GetOwnNotAuthored().begin(), t->GetOwnNotAuthored().end());
        }
        // The class and those of its bases that are not reflected themselves.
        std::vector<std::pair<std::string, const ClassDecl*>> pending{{cppName, &found->second}};
        while (!pending.empty())
        {
            // Copied out, because pop_back destroys the element and the pushes below may move the
            // rest.
            const auto [name, decl] = pending.back();
            pending.pop_back();
            for (const MemberDecl& field : decl->fields)
            {
                if (field.isPublic && !described.count(field.name))
                {
                    faults.push_back(decl->file + ":" + std::to_string(field.line) + ": " + name +
                                     "::" + field.name + " is public but " + type->GetName() +
                                     " neither describes it nor marks it as not authored");
                }
            }
            for (const std::string& base : decl->bases)
            {
                const ClassDecl* baseDecl = FindBase(scanner.classes, name, base);
                if (baseDecl)
                {
                    // A ClassDecl doesn't hold its own qualified name, so it is looked up by
                    // address. The pointer comes from this same map, so the search always finds
                    // it.
                    const std::string baseName =
                        std::find_if(scanner.classes.begin(), scanner.classes.end(),
                                     [&](const auto& c) { return &c.second == baseDecl; })
                            ->first;
                    // A reflected base gets its own turn in the outer loop. One that isn't has no
                    // description of its own, so its public fields must be covered by the derived
                    // type, and its bases are followed in turn.
                    if (!reflected.count(baseName))
                    {
                        pending.emplace_back(baseName, baseDecl);
                    }
                }
            }
        }
    }
    std::string report;
    for (const std::string& fault : faults)
    {
        report += "\n  " + fault;
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << report;
}

} // namespace
