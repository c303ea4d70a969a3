// The one XML escaper.
#include "present/xml_text.h"

void appendXmlEscaped(std::string& text, std::string_view raw) {
    for (char c : raw) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        case '\r': text += "&#13;"; break;
        default: text += c;
        }
    }
}
