#include "ui_dialog_builder.h"
#include <cstring>
#include <pugixml.hpp>
#include "ansi_text.h"
#include "ui_attributes.h"
#include "ui_button.h"
#include "ui_container.h"
#include "ui_edit.h"
#include "ui_gif.h"
#include "ui_horizontal_layout.h"
#include "ui_label.h"
#include "ui_list.h"
#include "ui_option.h"
#include "ui_paint_manager.h"
#include "ui_progress.h"
#include "ui_resources.h"
#include "ui_tab_layout.h"
#include "ui_text.h"
#include "ui_vertical_layout.h"

namespace {

template <class T>
CControlUI* Make() { return new T(); }

struct ControlKind {
    const char* element;
    CControlUI* (*make)();
};

const ControlKind kControlKinds[] = {
    {"Control", Make<CControlUI>},
    {"Container", Make<CContainerUI>},
    {"VerticalLayout", Make<CVerticalLayoutUI>},
    {"HorizontalLayout", Make<CHorizontalLayoutUI>},
    {"TabLayout", Make<CTabLayoutUI>},
    {"Label", Make<CLabelUI>},
    {"Text", Make<CTextUI>},
    {"Button", Make<CButtonUI>},
    {"Option", Make<COptionUI>},
    {"Edit", Make<CEditUI>},
    {"GifAnim", Make<CGifUI>},
    {"Progress", Make<CProgressUI>},
    {"List", Make<CListUI>},
};

// Elements of <Window> that describe the window, not controls.
bool IsWindowPart(const char* name)
{
    return strcmp(name, "Font") == 0 || strcmp(name, "Image") == 0 || strcmp(name, "Default") == 0;
}

void ApplyWindowAttributes(const pugi::xml_node& window, CPaintManagerUI* pm)
{
    RECT rc;
    SIZE sz;
    for (pugi::xml_attribute a : window.attributes()) {
        std::string name = a.name(), value = a.value();
        if (name == "size") continue;
        if (name == "caption" && ParseUiRect(value, rc)) pm->SetCaptionRect(rc);
        else if (name == "sizebox" && ParseUiRect(value, rc)) pm->SetSizeBox(rc);
        else if (name == "roundcorner" && ParseUiSize(value, sz)) pm->SetRoundCorner(sz.cx, sz.cy);
        else if (name == "mininfo" && ParseUiSize(value, sz)) pm->SetMinInfo(sz.cx, sz.cy);
        else UiTrace("uilib: <Window> attribute %s ignored\n", name.c_str());
    }
    // The size goes last: resizing the window asks for everything else (round corners...).
    if (ParseUiSize(window.attribute("size").value(), sz)) pm->SetInitSize(sz.cx, sz.cy);
    for (pugi::xml_node font : window.children("Font")) {
        pm->AddFont(font.attribute("id").as_int(0), UiText(font.attribute("name").value()),
                    font.attribute("size").as_int(12), font.attribute("bold").as_bool(),
                    font.attribute("underline").as_bool(), font.attribute("italic").as_bool());
    }
}

CControlUI* BuildNode(const pugi::xml_node& node, IDialogBuilderCallback* cb, CPaintManagerUI* pm)
{
    CControlUI* control = UiCreateControl(node.name());
    if (!control && cb) control = cb->CreateControl(node.name());
    if (!control) {
        UiTrace("uilib: unknown element <%s> skipped\n", node.name());
        return nullptr;
    }
    control->SetManager(pm, nullptr);
    for (pugi::xml_attribute a : node.attributes()) {
        // Texts in the file are UTF-8; controls hold the ANSI code page.
        if (!control->SetAttribute(a.name(), UiText(a.value())))
            UiTrace("uilib: attribute %s of <%s> ignored\n", a.name(), node.name());
    }
    CContainerUI* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (!container) {
            UiTrace("uilib: <%s> inside <%s> ignored: not a container\n", child.name(), node.name());
            continue;
        }
        CControlUI* built = BuildNode(child, cb, pm);
        if (built) container->Add(built);
    }
    return control;
}

}  // namespace

CControlUI* UiCreateControl(LPCSTR elementName)
{
    for (const ControlKind& kind : kControlKinds)
        if (strcmp(kind.element, elementName) == 0) return kind.make();
    return nullptr;
}

CMarkup::CMarkup() {}
CMarkup::~CMarkup() {}

bool CMarkup::Load(const std::string& utf8Text)
{
    Release();
    m_doc.reset(new pugi::xml_document());
    pugi::xml_parse_result result = m_doc->load_buffer(utf8Text.data(), utf8Text.size(),
                                                       pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        UiTrace("uilib: markup error at offset %d: %s\n", static_cast<int>(result.offset), result.description());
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
}

CControlUI* CDialogBuilder::Create(LPCSTR xml, LPCSTR, IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                   CControlUI* pParent)
{
    if (!xml) return nullptr;
    const char* p = xml;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    std::string text;
    if (*p == '<') {
        text = xml;
    } else if (!UiReadResource(xml, text)) {
        UiTrace("uilib: skin file %s cannot be read\n", xml);
        m_xml.Release();
        return nullptr;
    }
    if (!m_xml.Load(text)) {
        UiTrace("uilib: skin file %s is malformed\n", *p == '<' ? "(markup)" : xml);
        return nullptr;
    }
    return Create(pCallback, pManager, pParent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager, CControlUI* pParent)
{
    if (!m_xml.IsValid()) return nullptr;
    pugi::xml_node top = m_xml.Document()->document_element();
    pugi::xml_node first = top;
    if (strcmp(top.name(), "Window") == 0) {
        if (pManager) ApplyWindowAttributes(top, pManager);
        first = pugi::xml_node();
        for (pugi::xml_node child : top.children()) {
            if (child.type() == pugi::node_element && !IsWindowPart(child.name())) {
                first = child;
                break;
            }
        }
    }
    CControlUI* root = nullptr;
    // The first element that builds is the root; later siblings are not part of the window.
    for (pugi::xml_node node = first; node && !root; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || IsWindowPart(node.name())) continue;
        root = BuildNode(node, pCallback, pManager);
    }
    if (!root) {
        UiTrace("uilib: the skin holds no control\n");
        return nullptr;
    }
    CContainerUI* parent = pParent ? static_cast<CContainerUI*>(pParent->GetInterface("Container")) : nullptr;
    if (parent) parent->Add(root);
    else if (pManager) pManager->AddOrphan(root);
    return root;
}
