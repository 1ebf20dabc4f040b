#include "ui_markup.h"

#include <cstring>
#include <pugixml.hpp>

CMarkup::CMarkup() {}
CMarkup::~CMarkup() {}

bool CMarkup::Load(const std::string& utf8Text)
{
    Release();
    m_doc.reset(new pugi::xml_document());
    pugi::xml_parse_result result = m_doc->load_buffer(utf8Text.data(), utf8Text.size(),
                                                       pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        m_sError = "offset " + std::to_string(result.offset) + ": " + result.description();
        m_doc.reset();
        return false;
    }
    m_bValid = true;
    return true;
}

void CMarkup::Release()
{
    m_doc.reset();
    m_bValid = false;
    m_sError.clear();
}

bool UiIsMarkupText(const char* xml)
{
    const char* p = xml;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return *p == '<';
}

bool UiIsWindowPart(const char* name)
{
    return strcmp(name, "Font") == 0 || strcmp(name, "Image") == 0 || strcmp(name, "Default") == 0;
}

UiWindowSpec UiReadWindowSpec(const pugi::xml_node& window)
{
    UiWindowSpec spec;
    for (pugi::xml_attribute a : window.attributes()) {
        std::string name = a.name(), value = a.value();
        if (name == "size") continue;
        if (name == "caption" && ParseUiRect(value, spec.caption)) spec.hasCaption = true;
        else if (name == "sizebox" && ParseUiRect(value, spec.sizeBox)) spec.hasSizeBox = true;
        else if (name == "roundcorner" && ParseUiSize(value, spec.roundCorner)) spec.hasRoundCorner = true;
        else if (name == "mininfo" && ParseUiSize(value, spec.minInfo)) spec.hasMinInfo = true;
        else spec.ignored.push_back(name);
    }
    spec.hasSize = ParseUiSize(window.attribute("size").value(), spec.size);
    for (pugi::xml_node font : window.children("Font")) {
        UiFontSpec f;
        f.id = font.attribute("id").as_int(0);
        f.name = font.attribute("name").value();
        f.size = font.attribute("size").as_int(12);
        f.bold = font.attribute("bold").as_bool();
        f.underline = font.attribute("underline").as_bool();
        f.italic = font.attribute("italic").as_bool();
        spec.fonts.push_back(f);
    }
    return spec;
}

pugi::xml_node UiFirstControlNode(const CMarkup& markup)
{
    if (!markup.IsValid()) return pugi::xml_node();
    pugi::xml_node top = markup.Document()->document_element();
    if (strcmp(top.name(), "Window") != 0) return top;
    for (pugi::xml_node child : top.children())
        if (child.type() == pugi::node_element && !UiIsWindowPart(child.name())) return child;
    return pugi::xml_node();
}
