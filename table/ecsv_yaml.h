// The YAML that ECSV headers hold, as astropy writes it: block mappings and sequences, flow
// mappings and sequences, plain, single- and double-quoted scalars, read into a small tree.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One line of YAML text and the line of the file it stands on (for messages).
struct YamlLine {
    std::string_view text;
    uint64_t fileLine = 0;
};

// A value of the YAML: a scalar's text (escapes and line folding resolved; a null is an empty
// scalar), or a mapping's keys and values in order, or a sequence's items.
struct YamlNode {
    enum class Kind { Scalar, Mapping, Sequence };
    Kind kind = Kind::Scalar;
    std::string scalar;
    std::vector<std::string> keys;     // Mapping: keys[i] maps to items[i]
    std::vector<YamlNode> items;       // Mapping values or Sequence items
    uint64_t fileLine = 0;             // where the value starts
};

// The value under key in a mapping, or nothing.
const YamlNode* yamlValue(const YamlNode& mapping, std::string_view key);

// A problem of the YAML text: the file line and what is wrong.
struct YamlProblem {
    uint64_t fileLine = 0;
    std::string reason;
};

// Reads a YAML document whose root is a block mapping, from its lines after "---" (indentation
// already as YAML writes it). The subset read: block mappings with plain or quoted keys; block
// sequences (also at the indentation of their key, as PyYAML writes them, and holding compact
// mappings "- name: x" and sequences "- - x"); flow mappings and sequences, across lines too;
// plain scalars, folded across lines; single-quoted scalars ('' for a quote) and double-quoted
// ones with YAML's escapes (\" \\ \n \t \xXX \uXXXX \UXXXXXXXX, an escaped line break, ...);
// comments; a closing "...". Tags (!!omap, !astropy...) and anchors (&id) are passed over; an
// alias (*id) reads as an empty scalar. The value of every key of a block mapping named in
// skippedKeys, at any depth, is passed over by its indentation without being read, so that
// whatever it holds cannot stop the reading; the key stays in its mapping with an empty
// scalar. Collections nest at most 64 deep. Not read: block scalars (| and >), explicit keys
// (?), several documents. The tree, or the first problem.
std::optional<YamlNode> readYamlBlockMapping(std::span<const YamlLine> lines, std::span<const std::string_view> skippedKeys,
                                             YamlProblem& problem);
