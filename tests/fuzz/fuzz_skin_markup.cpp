// Skin markup as the dialog builder reads it: the document through pugixml,
// the <Window> settings, then the control elements from the first one the
// builder would take, each attribute value through the attribute parsers the
// controls use. Input: the markup; the whole input is also read as one value.
#include <pugixml.hpp>

#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "ui_attributes.h"
#include "ui_markup.h"

namespace {

void ParseValue(const std::string& value) {
    RECT rc;
    SIZE sz;
    DWORD color;
    UiImageSpec image;
    ParseUiRect(value, rc);
    ParseUiSize(value, sz);
    ParseUiColor(value, color);
    ParseUiBool(value);
    if (ParseUiImageSpec(value, image)) FUZZ_CHECK(!image.file.empty());
}

// The builder's walk: attributes, then element children, depth first, down
// to the nesting the builder takes.
void Walk(const pugi::xml_node& node, int depth) {
    FUZZ_CHECK(depth < kUiMaxNesting);
    for (pugi::xml_attribute a : node.attributes()) ParseValue(a.value());
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && depth + 1 < kUiMaxNesting) Walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ParseValue(text);
    UiIsMarkupText(text.c_str());

    CMarkup markup;
    if (!markup.Load(text)) {
        FUZZ_CHECK(!markup.IsValid() && !markup.Error().empty());
        return 0;
    }
    pugi::xml_node top = markup.Document()->document_element();
    if (strcmp(top.name(), "Window") == 0) UiReadWindowSettings(top);
    for (pugi::xml_node node = UiFirstControlNode(markup); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || UiIsWindowPart(node.name())) continue;
        Walk(node, 0);
    }
    return 0;
}
