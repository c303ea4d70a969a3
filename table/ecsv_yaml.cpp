// Reading the subset of YAML that ECSV headers hold into a tree of scalars, mappings and
// sequences.
#include "table/ecsv_yaml.h"

#include <algorithm>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isFlowIndicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The reading of one document: the lines, a cursor on them and the first problem met. Every
// function returns false once there is a problem.
struct YamlReader {
    std::span<const YamlLine> lines;
    std::span<const std::string_view> skippedKeys;
    size_t line = 0, column = 0;  // the cursor
    size_t depth = 0;             // collections open around the cursor
    YamlProblem problem;

    // Collections nest at most this deep, so that no text can exhaust the stack. A collection
    // being read holds a DepthScope.
    static constexpr size_t kMaxDepth = 64;
    struct DepthScope {
        size_t& depth;
        ~DepthScope() { --depth; }
    };
    bool tooDeep() {
        if (++depth <= kMaxDepth) return false;
        fail("collections nested more than 64 deep");
        return true;
    }

    bool fail(std::string reason) {
        problem.fileLine = line < lines.size() ? lines[line].fileLine : (lines.empty() ? 0 : lines.back().fileLine);
        problem.reason = std::move(reason);
        return false;
    }

    std::string_view text(size_t index) const { return lines[index].text; }
    bool atLineEnd() const { return column >= text(line).size(); }
    char current() const { return text(line)[column]; }
    char after(size_t offset) const {
        return column + offset < text(line).size() ? text(line)[column + offset] : '\n';
    }

    static size_t indentOf(std::string_view lineText) {
        size_t indent = 0;
        while (indent < lineText.size() && lineText[indent] == ' ') ++indent;
        return indent;
    }
    // A line that holds nothing but blanks or a comment.
    bool isEmptyLine(size_t index) const {
        const std::string_view t = text(index);
        const size_t first = t.find_first_not_of(" \t");
        return first == std::string_view::npos || t[first] == '#';
    }
    size_t nextContentLine(size_t from) const {
        while (from < lines.size() && isEmptyLine(from)) ++from;
        return from;
    }
    bool startsSequenceItem(size_t index) const {
        const std::string_view t = text(index).substr(indentOf(text(index)));
        return !t.empty() && t[0] == '-' && (t.size() == 1 || isBlank(t[1]));
    }

    void skipBlanks() {
        while (!atLineEnd() && isBlank(current())) ++column;
    }
    bool restOfLineIsEmpty() const {
        const std::string_view rest = text(line).substr(std::min(column, text(line).size()));
        const size_t first = rest.find_first_not_of(" \t");
        return first == std::string_view::npos || rest[first] == '#';
    }
    // After a value that ends within its line: nothing but a comment may follow.
    bool finishLine() {
        if (!restOfLineIsEmpty()) return fail("unexpected text after a value: " + std::string(text(line).substr(column)));
        ++line;
        column = 0;
        return true;
    }
    void skipTagsAndAnchors() {
        while (!atLineEnd() && (current() == '!' || current() == '&')) {
            while (!atLineEnd() && !isBlank(current())) ++column;
            skipBlanks();
        }
    }

    // Whether a block mapping's key starts at the cursor: a plain or quoted scalar followed by
    // ':' and a blank or the line end.
    bool keyStartsHere() const {
        const std::string_view t = text(line);
        size_t at = column;
        if (at >= t.size() || isFlowIndicator(t[at]) || t[at] == '#' ||
            (t[at] == '-' && (at + 1 == t.size() || isBlank(t[at + 1]))))
            return false;
        if (t[at] == '"' || t[at] == '\'') {
            const char quote = t[at];
            for (++at; at < t.size(); ++at) {
                if (quote == '"' && t[at] == '\\') {
                    ++at;
                } else if (t[at] == quote) {
                    if (quote == '\'' && at + 1 < t.size() && t[at + 1] == '\'') {
                        ++at;
                        continue;
                    }
                    break;
                }
            }
            if (at >= t.size()) return false;
            ++at;
            while (at < t.size() && isBlank(t[at])) ++at;
            return at < t.size() && t[at] == ':' && (at + 1 == t.size() || isBlank(t[at + 1]));
        }
        for (; at < t.size(); ++at) {
            if (t[at] == ':' && (at + 1 == t.size() || isBlank(t[at + 1]))) return true;
            if (t[at] == '#' && at > 0 && isBlank(t[at - 1])) return false;
        }
        return false;
    }

    // --- scalars --------------------------------------------------------------------------

    // Moves past the line end inside a quoted scalar: a single line break folds into a space,
    // each empty line in between into a line feed; leading blanks of the next line go.
    bool foldQuotedLineBreak(std::string& out, bool addSpace) {
        size_t emptyLines = 0;
        for (;;) {
            ++line;
            column = 0;
            if (line >= lines.size()) return fail("a quoted scalar is never closed");
            skipBlanks();
            if (!atLineEnd()) break;
            ++emptyLines;
        }
        if (emptyLines > 0) {
            out.append(emptyLines, '\n');
        } else if (addSpace) {
            out += ' ';
        }
        return true;
    }

    bool readSingleQuoted(std::string& out) {
        ++column;  // the opening quote
        size_t kept = out.size();  // trailing blanks before a line break are dropped
        for (;;) {
            if (atLineEnd()) {
                out.resize(kept);
                if (!foldQuotedLineBreak(out, true)) return false;
                kept = out.size();
                continue;
            }
            const char c = current();
            ++column;
            if (c == '\'') {
                if (!atLineEnd() && current() == '\'') {
                    ++column;
                    out += '\'';
                    kept = out.size();
                    continue;
                }
                return true;
            }
            out += c;
            if (!isBlank(c)) kept = out.size();
        }
    }

    bool readHexDigits(size_t count, char32_t& value) {
        value = 0;
        for (size_t i = 0; i < count; ++i, ++column) {
            if (atLineEnd()) return fail("an escape in a double-quoted scalar is cut short");
            const char c = current();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return fail(std::string("\"") + c + "\" in a hexadecimal escape");
            value = value * 16 + static_cast<char32_t>(digit);
        }
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return fail("an escape names no character");
        return true;
    }

    bool readDoubleQuoted(std::string& out) {
        ++column;  // the opening quote
        size_t kept = out.size();
        for (;;) {
            if (atLineEnd()) {
                out.resize(kept);
                if (!foldQuotedLineBreak(out, true)) return false;
                kept = out.size();
                continue;
            }
            const char c = current();
            ++column;
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                if (!isBlank(c)) kept = out.size();
                continue;
            }
            if (atLineEnd()) {
                // An escaped line break: the lines join with nothing between them.
                if (!foldQuotedLineBreak(out, false)) return false;
                kept = out.size();
                continue;
            }
            const char escape = current();
            ++column;
            char32_t code = 0;
            switch (escape) {
                case '0': code = 0; break;
                case 'a': code = 0x07; break;
                case 'b': code = 0x08; break;
                case 't': case '\t': code = 0x09; break;
                case 'n': code = 0x0A; break;
                case 'v': code = 0x0B; break;
                case 'f': code = 0x0C; break;
                case 'r': code = 0x0D; break;
                case 'e': code = 0x1B; break;
                case ' ': code = 0x20; break;
                case '"': code = 0x22; break;
                case '/': code = 0x2F; break;
                case '\\': code = 0x5C; break;
                case 'N': code = 0x85; break;
                case '_': code = 0xA0; break;
                case 'L': code = 0x2028; break;
                case 'P': code = 0x2029; break;
                case 'x': if (!readHexDigits(2, code)) return false; break;
                case 'u': if (!readHexDigits(4, code)) return false; break;
                case 'U': if (!readHexDigits(8, code)) return false; break;
                default: return fail(std::string("unknown escape \\") + escape + " in a double-quoted scalar");
            }
            appendUtf8(out, code);
            kept = out.size();
        }
    }

    // Whether a plain scalar ends at the cursor: at the line end, before " #", before ':'
    // followed by a blank or the line end, and in a flow collection before a flow indicator or
    // ':' followed by one.
    bool plainEndsHere(bool inFlow) const {
        if (atLineEnd()) return true;
        const char c = current();
        if (c == '#' && column > 0 && isBlank(text(line)[column - 1])) return true;
        if (c == ':') {
            const char next = after(1);
            if (next == '\n' || isBlank(next) || (inFlow && isFlowIndicator(next))) return true;
        }
        return inFlow && isFlowIndicator(c);
    }

    // A plain scalar, folded across lines: in a flow collection while the next line goes on
    // with text; in a block while the next line is indented past blockIndent.
    bool readPlain(std::string& out, bool inFlow, size_t blockIndent) {
        const char first = current();
        if (first == '@' || first == '`' || first == '|' || first == '>' || first == '%' || first == '?')
            return fail(std::string("\"") + first + "\" cannot start a plain scalar here");
        for (;;) {
            const size_t from = column;
            while (!plainEndsHere(inFlow)) ++column;
            std::string_view piece = text(line).substr(from, column - from);
            while (!piece.empty() && isBlank(piece.back())) piece.remove_suffix(1);
            out += piece;
            if (!atLineEnd()) return true;  // ended by an indicator or a comment
            // At the line end: does the scalar go on?
            size_t next = line + 1, emptyLines = 0;
            while (next < lines.size() && text(next).find_first_not_of(" \t") == std::string_view::npos) {
                ++next;
                ++emptyLines;
            }
            if (next >= lines.size()) return true;
            const std::string_view nextText = text(next);
            const size_t indent = indentOf(nextText);
            const size_t start = nextText.find_first_not_of(" \t");
            const char lead = nextText[start];
            if (lead == '#') return true;
            if (inFlow) {
                if (isFlowIndicator(lead) || lead == ':') return true;
            } else if (indent <= blockIndent) {
                return true;
            }
            out.append(emptyLines > 0 ? emptyLines : 1, emptyLines > 0 ? '\n' : ' ');
            line = next;
            column = start;
        }
    }

    // --- flow collections -----------------------------------------------------------------

    // Blanks, comments and line ends inside a flow collection.
    bool skipFlowSpace() {
        for (;;) {
            skipBlanks();
            if (!atLineEnd() && current() == '#') column = text(line).size();
            if (!atLineEnd()) return true;
            ++line;
            column = 0;
            if (line >= lines.size()) return fail("a flow collection is never closed");
        }
    }

    bool readFlowNode(YamlNode& node) {
        if (!skipFlowSpace()) return false;
        node.fileLine = lines[line].fileLine;
        while (current() == '!' || current() == '&') {
            while (!atLineEnd() && !isBlank(current()) && !isFlowIndicator(current())) ++column;
            if (!skipFlowSpace()) return false;
        }
        const char c = current();
        if (c == '{' || c == '[') return readFlowCollection(node);
        node.kind = YamlNode::Kind::Scalar;
        if (c == '"') return readDoubleQuoted(node.scalar);
        if (c == '\'') return readSingleQuoted(node.scalar);
        if (c == '*') {  // an alias: its anchor's value is not kept
            while (!atLineEnd() && !isBlank(current()) && !isFlowIndicator(current())) ++column;
            return true;
        }
        if (isFlowIndicator(c) || c == ':') return fail(std::string("\"") + c + "\" where a value belongs");
        return readPlain(node.scalar, true, 0);
    }

    bool readFlowCollection(YamlNode& node) {
        const DepthScope scope{depth};
        if (tooDeep()) return false;
        const bool mapping = current() == '{';
        const char close = mapping ? '}' : ']';
        node.kind = mapping ? YamlNode::Kind::Mapping : YamlNode::Kind::Sequence;
        ++column;
        for (;;) {
            if (!skipFlowSpace()) return false;
            if (current() == close) {
                ++column;
                return true;
            }
            YamlNode item;
            if (!readFlowNode(item)) return false;
            if (mapping) {
                if (item.kind != YamlNode::Kind::Scalar) return fail("a key that is not a scalar");
                if (!skipFlowSpace()) return false;
                YamlNode value;
                value.fileLine = lines[line].fileLine;
                if (current() == ':') {
                    ++column;
                    if (!skipFlowSpace()) return false;
                    if (current() != ',' && current() != close && !readFlowNode(value)) return false;
                }
                node.keys.push_back(std::move(item.scalar));
                node.items.push_back(std::move(value));
            } else {
                node.items.push_back(std::move(item));
            }
            if (!skipFlowSpace()) return false;
            if (current() == ',') {
                ++column;
            } else if (current() != close) {
                return fail(std::string("expected \",\" or \"") + close + "\" in a flow collection, not \"" + current() + "\"");
            }
        }
    }

    // --- block structure ------------------------------------------------------------------

    // A value that starts on the line of its key or dash (the cursor after it): a flow
    // collection, a quoted or plain scalar, or, when the line holds nothing more, the block
    // collection on the lines below (more indented than parentIndent, or for a key's sequence
    // at the same indentation), or null. Leaves the cursor at the start of the next line.
    bool readValue(size_t parentIndent, bool sequenceAtSameIndent, YamlNode& node) {
        skipBlanks();
        node.fileLine = lines[line].fileLine;
        skipTagsAndAnchors();
        if (restOfLineIsEmpty()) {
            ++line;
            column = 0;
            const size_t next = nextContentLine(line);
            if (next < lines.size()) {
                const size_t indent = indentOf(text(next));
                const bool sequence = startsSequenceItem(next);
                if (indent > parentIndent || (sequenceAtSameIndent && sequence && indent == parentIndent)) {
                    line = next;
                    column = indent;
                    return sequence ? readBlockSequence(indent, node) : readBlockMapping(indent, node);
                }
            }
            node.kind = YamlNode::Kind::Scalar;  // null
            return true;
        }
        const char c = current();
        if (c == '{' || c == '[') {
            if (!readFlowCollection(node)) return false;
        } else if (c == '"') {
            if (!readDoubleQuoted(node.scalar)) return false;
        } else if (c == '\'') {
            if (!readSingleQuoted(node.scalar)) return false;
        } else if (c == '*') {
            column = text(line).size();
        } else {
            if (!readPlain(node.scalar, false, parentIndent)) return false;
        }
        return finishLine();
    }

    // Passes over a value without reading it: what follows the key on its line (read, so that
    // a quoted scalar or flow collection may run on), then every line indented past the key,
    // and a sequence at the key's own indentation.
    bool skipValue(size_t keyIndent) {
        skipBlanks();
        skipTagsAndAnchors();
        const bool valueOnKeyLine = !restOfLineIsEmpty();
        if (valueOnKeyLine) {
            YamlNode ignored;
            if (!readValue(keyIndent, false, ignored)) return false;
        } else {
            ++line;
            column = 0;
        }
        const bool sequenceAllowed = !valueOnKeyLine;
        for (; line < lines.size(); ++line) {
            if (text(line).find_first_not_of(" \t") == std::string_view::npos) continue;
            const size_t indent = indentOf(text(line));
            if (indent > keyIndent || (sequenceAllowed && indent == keyIndent && startsSequenceItem(line))) continue;
            break;
        }
        column = 0;
        return true;
    }

    bool readKey(std::string& key) {
        if (current() == '"') {
            if (!readDoubleQuoted(key)) return false;
        } else if (current() == '\'') {
            if (!readSingleQuoted(key)) return false;
        } else {
            const size_t from = column;
            while (!atLineEnd() && !(current() == ':' && (after(1) == '\n' || isBlank(after(1))))) ++column;
            std::string_view plain = text(line).substr(from, column - from);
            while (!plain.empty() && isBlank(plain.back())) plain.remove_suffix(1);
            key = plain;
        }
        skipBlanks();
        if (atLineEnd() || current() != ':') return fail("expected \":\" after the key " + key);
        ++column;
        return true;
    }

    // A block mapping whose keys stand at `indent`; the cursor is on the first key.
    bool readBlockMapping(size_t indent, YamlNode& node) {
        const DepthScope scope{depth};
        if (tooDeep()) return false;
        node.kind = YamlNode::Kind::Mapping;
        node.fileLine = lines[line].fileLine;
        for (;;) {
            if (!keyStartsHere()) return fail("expected a key: " + std::string(text(line).substr(column)));
            std::string key;
            if (!readKey(key)) return false;
            YamlNode value;
            value.fileLine = lines[line].fileLine;
            if (std::find(skippedKeys.begin(), skippedKeys.end(), key) != skippedKeys.end()) {
                if (!skipValue(indent)) return false;
            } else if (!readValue(indent, true, value)) {
                return false;
            }
            node.keys.push_back(std::move(key));
            node.items.push_back(std::move(value));
            const size_t next = nextContentLine(line);
            if (next >= lines.size()) {
                line = next;
                return true;
            }
            const size_t nextIndent = indentOf(text(next));
            if (nextIndent < indent) {
                line = next;
                return true;
            }
            if (nextIndent > indent) {
                line = next;
                return fail("unexpected indentation");
            }
            line = next;
            column = indent;
        }
    }

    // A block sequence whose dashes stand at `indent`; the cursor is on the first dash.
    bool readBlockSequence(size_t indent, YamlNode& node) {
        const DepthScope scope{depth};
        if (tooDeep()) return false;
        node.kind = YamlNode::Kind::Sequence;
        node.fileLine = lines[line].fileLine;
        for (;;) {
            ++column;  // the dash
            skipBlanks();
            YamlNode item;
            if (!restOfLineIsEmpty() && keyStartsHere()) {
                // A compact mapping: its keys stand where the first one does.
                if (!readBlockMapping(column, item)) return false;
            } else if (!atLineEnd() && current() == '-' && (after(1) == '\n' || isBlank(after(1)))) {
                // A compact sequence ("- - a"), its dashes where the first one is.
                if (!readBlockSequence(column, item)) return false;
            } else if (!readValue(indent, false, item)) {
                return false;
            }
            node.items.push_back(std::move(item));
            const size_t next = nextContentLine(line);
            line = next;
            column = 0;
            if (next >= lines.size()) return true;
            const size_t nextIndent = indentOf(text(next));
            if (nextIndent < indent || (nextIndent == indent && !startsSequenceItem(next))) return true;
            if (nextIndent > indent) return fail("unexpected indentation");
            column = indent;
        }
    }
};

}  // namespace

const YamlNode* yamlValue(const YamlNode& mapping, std::string_view key) {
    if (mapping.kind != YamlNode::Kind::Mapping) return nullptr;
    for (size_t i = 0; i < mapping.keys.size(); ++i)
        if (mapping.keys[i] == key) return &mapping.items[i];
    return nullptr;
}

std::optional<YamlNode> readYamlBlockMapping(std::span<const YamlLine> lines, std::span<const std::string_view> skippedKeys,
                                             YamlProblem& problem) {
    // A line "..." closes the document.
    size_t end = 0;
    while (end < lines.size() && !(lines[end].text.substr(0, 3) == "..." &&
                                   lines[end].text.find_first_not_of(" \t", 3) == std::string_view::npos))
        ++end;
    YamlReader reader;
    reader.lines = lines.first(end);
    reader.skippedKeys = skippedKeys;
    YamlNode root;
    root.kind = YamlNode::Kind::Mapping;
    const size_t first = reader.nextContentLine(0);
    if (first >= end) return root;
    reader.line = first;
    reader.column = YamlReader::indentOf(lines[first].text);
    if (!reader.readBlockMapping(reader.column, root)) {
        problem = reader.problem;
        return std::nullopt;
    }
    if (reader.line < end) {  // a line less indented than the root's keys
        reader.fail("unexpected indentation");
        problem = reader.problem;
        return std::nullopt;
    }
    return root;
}
