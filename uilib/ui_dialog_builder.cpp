/*
 * Turns skin markup into a control tree. Create(xml) gets the text, either inline markup or a file
 * read through UiReadResource, and parses it into the kept CMarkup. The second Create applies the
 * <Window> settings to the paint manager and builds the first element that yields a control.
 * BuildNode maps each element to a control through kControlKinds or the program's callback, sets
 * its attributes and recurses into element children, tracing and skipping what it cannot use
 * rather than failing the whole build.
 */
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

// Element names match exactly (strcmp in UiCreateControl): <button> finds nothing here and falls
// through to the callback.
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

void ApplyWindowSettings(const UiWindowSettings& settings, CPaintManagerUI* pm)
{
    // Attributes the reader did not recognise are only traced; each recognised setting below
    // applies only when the markup holds it.
    for (const std::string& name : settings.ignored) UiTrace("uilib: <Window> attribute %s ignored\n", name.c_str());
    if (settings.hasCaption) pm->SetCaptionRect(settings.caption);
    if (settings.hasSizeBox) pm->SetSizeBox(settings.sizeBox);
    if (settings.hasRoundCorner) pm->SetRoundCorner(settings.roundCorner.cx, settings.roundCorner.cy);
    if (settings.hasMinInfo) pm->SetMinInfo(settings.minInfo.cx, settings.minInfo.cy);
    if (settings.hasAccent) pm->SetAccentColor(settings.accent);
    // The size goes last: resizing the window asks for everything else (round corners...).
    if (settings.hasSize) pm->SetInitSize(settings.size.cx, settings.size.cy);
    for (const UiFontSettings& font : settings.fonts)
        pm->AddFont(font.id, UiText(font.name.c_str()), font.size, font.bold, font.underline, font.italic);
}

CControlUI* BuildNode(const pugi::xml_node& node, IDialogBuilderCallback* cb, CPaintManagerUI* pm, int depth)
{
    // The library's kinds win over the callback. An element neither one knows is dropped with its
    // whole subtree, and its parent goes on with the next child.
    CControlUI* control = UiCreateControl(node.name());
    if (!control && cb) control = cb->CreateControl(node.name());
    if (!control) {
        UiTrace("uilib: unknown element <%s> skipped\n", node.name());
        return nullptr;
    }
    // The control gets the window before any attribute is set, and with no parent until the
    // container's Add below.
    control->SetManager(pm, nullptr);
    for (pugi::xml_attribute a : node.attributes()) {
        // Texts in the file are UTF-8; controls hold the ANSI code page.
        if (!control->SetAttribute(a.name(), UiText(a.value())))
            UiTrace("uilib: attribute %s of <%s> ignored\n", a.name(), node.name());
    }
    // Null for controls that are not containers; their element children are then traced and
    // skipped.
    CContainerUI* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (!container) {
            UiTrace("uilib: <%s> inside <%s> ignored: not a container\n", child.name(), node.name());
            continue;
        }
        // The root is depth 0, so children are built only down to depth kUiMaxNesting - 1; a
        // deeper element is skipped with everything inside it.
        if (depth + 1 >= kUiMaxNesting) {
            UiTrace("uilib: <%s> nested deeper than %d levels ignored\n", child.name(), kUiMaxNesting);
            continue;
        }
        CControlUI* built = BuildNode(child, cb, pm, depth + 1);
        if (built) container->Add(built);
    }
    return control;
}

}  // namespace

bool UiLoadMarkup(CMarkup& markup, const std::string& utf8Text)
{
    if (markup.Load(utf8Text)) return true;
    UiTrace("uilib: markup error at %s\n", markup.Error().c_str());
    return false;
}

CControlUI* UiCreateControl(LPCSTR elementName)
{
    for (const ControlKind& kind : kControlKinds)
        if (strcmp(kind.element, elementName) == 0) return kind.make();
    return nullptr;
}

CControlUI* CDialogBuilder::Create(LPCSTR xml, LPCSTR, IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager,
                                   CControlUI* pParent)
{
    if (!xml) return nullptr;
    bool markupText = UiIsMarkupText(xml);
    std::string text;
    if (markupText) {
        text = xml;
    } else if (!UiReadResource(xml, text)) {
        UiTrace("uilib: skin file %s cannot be read\n", xml);
        // A file that cannot be read also releases the markup kept from an earlier Create.
        m_xml.Release();
        return nullptr;
    }
    if (!UiLoadMarkup(m_xml, text)) {
        UiTrace("uilib: skin file %s is malformed\n", markupText ? "(markup)" : xml);
        return nullptr;
    }
    return Create(pCallback, pManager, pParent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager, CControlUI* pParent)
{
    if (!m_xml.IsValid()) return nullptr;
    pugi::xml_node top = m_xml.Document()->document_element();
    // Window settings need both a manager and a top element named exactly Window; they are applied
    // before any control is built.
    if (pManager && strcmp(top.name(), "Window") == 0) ApplyWindowSettings(UiReadWindowSettings(top), pManager);
    CControlUI* root = nullptr;
    // The first element that builds is the root; later siblings are not part of the window.
    for (pugi::xml_node node = UiFirstControlNode(m_xml); node && !root; node = node.next_sibling()) {
        // Text and comment nodes and the elements UiIsWindowPart names are passed over; a sibling
        // whose element builds nothing lets the next one become the root.
        if (node.type() != pugi::node_element || UiIsWindowPart(node.name())) continue;
        root = BuildNode(node, pCallback, pManager, 0);
    }
    if (!root) {
        UiTrace("uilib: the skin holds no control\n");
        return nullptr;
    }
    // A parent that is not a container counts as no parent: the root then goes to the manager as
    // an orphan, and with no manager it is left to the caller.
    CContainerUI* parent = pParent ? static_cast<CContainerUI*>(pParent->GetInterface("Container")) : nullptr;
    if (parent) parent->Add(root);
    else if (pManager) pManager->AddOrphan(root);
    return root;
}
