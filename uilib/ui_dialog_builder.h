#pragma once
// CDialogBuilder: builds a control tree from skin markup (see SKIN_FORMAT.md).
// The markup read by the first Create is kept, so the same tree can be built
// again without reading the file.
#include <string>
#include "ui_defs.h"
#include "ui_markup.h"

class CDialogBuilder {
public:
    // Builds from a skin file (read through the resource folder or archive), or
    // from markup text when `xml` starts with '<'. `type` is accepted for
    // compatibility and ignored. The tree belongs to pManager (or, when pParent
    // is a container, is added to it). Returns the root control, or nullptr
    // (logged) when the file is missing or malformed or yields no control.
    CControlUI* Create(LPCSTR xml, LPCSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
    // Builds again from the markup kept by the first Create.
    CControlUI* Create(IDialogBuilderCallback* pCallback = nullptr, CPaintManagerUI* pManager = nullptr,
                       CControlUI* pParent = nullptr);
    CMarkup* GetMarkup() { return &m_xml; }

private:
    CMarkup m_xml;
};

// The library's control for a skin element name ("Button", "VerticalLayout"...), or nullptr.
CControlUI* UiCreateControl(LPCSTR elementName);

// CMarkup::Load, tracing the markup error when the text does not parse.
bool UiLoadMarkup(CMarkup& markup, const std::string& utf8Text);
