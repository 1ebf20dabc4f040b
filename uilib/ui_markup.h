#pragma once
// Skin markup as the dialog builder reads it, apart from the controls: the
// parsed document, what its <Window> element asks of the window and where the
// control tree starts. Plain data and pugixml only.
#include <memory>
#include <string>
#include <vector>

#include "ui_attributes.h"

namespace pugi {
class xml_document;
class xml_node;
}

// Parsed skin markup.
class CMarkup {
public:
    CMarkup();
    ~CMarkup();
    // Parses UTF-8 markup; false (and an invalid markup) on a syntax error,
    // which Error() then describes with its offset.
    bool Load(const std::string& utf8Text);
    void Release();
    bool IsValid() const { return m_bValid; }
    const std::string& Error() const { return m_sError; }
    pugi::xml_document* Document() const { return m_doc.get(); }

private:
    std::unique_ptr<pugi::xml_document> m_doc;
    bool m_bValid = false;
    std::string m_sError;
};

// True when xml is markup text (its first character past blanks and line
// ends is '<') rather than the name of a skin file.
bool UiIsMarkupText(const char* xml);

// Elements of <Window> that describe the window, not controls: Font, Image, Default.
bool UiIsWindowPart(const char* name);

struct UiFontSettings {
    int id = 0;
    std::string name;  // UTF-8, as in the file
    int size = 12;
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

// What a <Window> element sets; each value only when present and well formed.
struct UiWindowSettings {
    bool hasCaption = false;
    RECT caption = {0, 0, 0, 0};
    bool hasSizeBox = false;
    RECT sizeBox = {0, 0, 0, 0};
    bool hasRoundCorner = false;
    SIZE roundCorner = {0, 0};
    bool hasMinInfo = false;
    SIZE minInfo = {0, 0};
    bool hasSize = false;
    SIZE size = {0, 0};
    bool hasAccent = false;
    DWORD accent = 0;   // ARGB: the focus ring
    std::vector<UiFontSettings> fonts;     // its <Font> children, in order
    std::vector<std::string> ignored;  // names of attributes unknown or not well formed
};
UiWindowSettings UiReadWindowSettings(const pugi::xml_node& window);

// Elements nested deeper than this below the first control build nothing:
// building, laying out, painting and freeing a control tree each recurse once
// per level, and a deep enough skin would exhaust the stack.
constexpr int kUiMaxNesting = 256;

// The element the control tree is built from: under a <Window> root its first
// element child that is not a window part, else the document element. When it
// builds nothing, the builder tries its later element siblings in turn.
// Empty for an invalid markup.
pugi::xml_node UiFirstControlNode(const CMarkup& markup);
