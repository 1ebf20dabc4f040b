/*
 * Wraps pugixml parsing of skin markup and reads its window-level settings. CMarkup holds a
 * document only after a successful Load; a failed Load leaves no document and an error text with
 * the byte offset. UiReadWindowSettings turns the known `<Window>` attributes into typed fields
 * and records the names of unknown or malformed ones. UiFirstControlNode finds the element the
 * control tree starts from.
 */
#include "ui_markup.h"

#include <cstring>
#include <pugixml.hpp>

CMarkup::CMarkup() {}
CMarkup::~CMarkup() {}

bool CMarkup::Load(const std::string& utf8Text)
{
    // Releasing first means a failed load leaves no trace of an earlier document or error.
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
    // Only space, tab, CR and LF count as blanks; an empty string gives false.
    return *p == '<';
}

bool UiIsWindowPart(const char* name)
{
    return strcmp(name, "Font") == 0 || strcmp(name, "Image") == 0 || strcmp(name, "Default") == 0;
}

UiWindowSettings UiReadWindowSettings(const pugi::xml_node& window)
{
    UiWindowSettings settings;
    for (pugi::xml_attribute a : window.attributes()) {
        std::string name = a.name(), value = a.value();
        // size is read after the loop, so it is never recorded as ignored, even when malformed.
        if (name == "size") continue;
        if (name == "caption" && ParseUiRect(value, settings.caption)) settings.hasCaption = true;
        else if (name == "sizebox" && ParseUiRect(value, settings.sizeBox)) settings.hasSizeBox = true;
        else if (name == "roundcorner" && ParseUiSize(value, settings.roundCorner)) settings.hasRoundCorner = true;
        else if (name == "mininfo" && ParseUiSize(value, settings.minInfo)) settings.hasMinInfo = true;
        else if (name == "accent" && ParseUiColor(value, settings.accent)) settings.hasAccent = true;
        else settings.ignored.push_back(name);
    }
    settings.hasSize = ParseUiSize(window.attribute("size").value(), settings.size);
    for (pugi::xml_node font : window.children("Font")) {
        UiFontSettings f;
        f.id = font.attribute("id").as_int(0);
        f.name = font.attribute("name").value();
        // A `<Font>` without a size gets 12, one without an id gets 0.
        f.size = font.attribute("size").as_int(12);
        f.bold = font.attribute("bold").as_bool();
        f.underline = font.attribute("underline").as_bool();
        f.italic = font.attribute("italic").as_bool();
        settings.fonts.push_back(f);
    }
    return settings;
}

pugi::xml_node UiFirstControlNode(const CMarkup& markup)
{
    if (!markup.IsValid()) return pugi::xml_node();
    pugi::xml_node top = markup.Document()->document_element();
    // A root other than Window is itself the first control.
    if (strcmp(top.name(), "Window") != 0) return top;
    for (pugi::xml_node child : top.children())
        if (child.type() == pugi::node_element && !UiIsWindowPart(child.name())) return child;
    return pugi::xml_node();
}
