// Text as XML character data or an attribute value, for the SVG chart and the VOTable alike.
#pragma once

#include <string>
#include <string_view>

// Appends raw with &, <, > and " as references, and a carriage return as &#13; so that it
// survives a parser's line-end normalisation. Every other byte is copied as it is.
void appendXmlEscaped(std::string& text, std::string_view raw);
