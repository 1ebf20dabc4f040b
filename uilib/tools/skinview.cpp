// skinview.exe: shows one window of a skin as the program would, so the skin can
// be looked at and photographed without the program's logic. Texts given with
// --text are UTF-8 (as typed in a Unix shell) and shown in the ANSI code page.
#include <windows.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include "ansi_text.h"
#include "skinview_args.h"
#include "window_base.h"

namespace {

// A window built from one skin file inside one archive, with the command-line changes applied once
// it exists.
class CSkinViewWnd : public WindowImplBase {
public:
    CSkinViewWnd(const SkinViewArgs& args) : m_args(args) {}
    LPCSTR GetWindowClassName() const override { return "NimbexSkinView"; }
    // Only the archive's file name; its folder becomes the resource path in WinMain.
    std::string GetSkinZipName() override { return m_zipName; }
    std::string GetSkinFileName() override { return m_args.file; }
    void SetZipName(const std::string& name) { m_zipName = name; }

    void OnInitWindow() override
    {
        // Changes run in command-line order, so a later change to the same control wins; centring
        // comes last, so the window is centred at any new size.
        for (const SkinViewChange& change : m_args.changes) Apply(change);
        CenterWindow();
    }

    // A viewer has no tray to hide in: closing ends it.
    void OnFinalMessage(HWND hWnd) override
    {
        WindowImplBase::OnFinalMessage(hWnd);
        PostQuitMessage(0);
    }

private:
    void Apply(const SkinViewChange& change)
    {
        if (change.kind == SkinViewChange::Size) {
            SIZE size;
            if (ParseUiSize(change.value, size)) ResizeClient(size.cx, size.cy);
            return;
        }
        // Every other kind names a control; an unknown name is traced and skipped, and the rest
        // still apply.
        CControlUI* control = m_PaintManager.FindControl(change.name.c_str());
        if (!control) {
            UiTrace("skinview: no control %s\n", change.name.c_str());
            return;
        }
        switch (change.kind) {
        case SkinViewChange::Select: {
            // Only a tab layout can select; the value goes through atoi, so a non-number selects
            // page 0.
            CTabLayoutUI* tab = static_cast<CTabLayoutUI*>(control->GetInterface("TabLayout"));
            if (tab) tab->SelectItem(atoi(change.value.c_str()));
            break;
        }
        case SkinViewChange::Hide: control->SetVisible(false); break;
        case SkinViewChange::Show: control->SetVisible(true); break;
        case SkinViewChange::Text: control->SetText(UiText(change.value.c_str())); break;
        // Already handled above; listed so the switch covers every kind.
        case SkinViewChange::Size: break;
        }
    }

    SkinViewArgs m_args;
    std::string m_zipName;
};

std::vector<std::string> CommandLineArgs()
{
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Read from the wide command line and converted to UTF-8, skipping the program name, so
    // characters outside the ANSI code page survive until UiText.
    for (int i = 1; wide && i < count; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // n includes the terminator, and the string is then cut at its first NUL, so a failed
        // conversion leaves an empty argument.
        std::string utf8(static_cast<size_t>(n > 0 ? n : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &utf8[0], n, nullptr, nullptr);
        utf8.resize(strlen(utf8.c_str()));
        args.push_back(utf8);
    }
    LocalFree(wide);
    return args;
}

void TraceToStderr(const char* line) { fputs(line, stderr); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    UiSetTraceSink(TraceToStderr);
    SkinViewArgs args;
    std::string error;
    if (!ParseSkinViewArgs(CommandLineArgs(), args, error)) {
        fprintf(stderr, "skinview: %s\nusage: skinview.exe --zip PATH\\skin.zip --file main.xml "
                        "[--select TAB=INDEX]... [--hide NAME]... [--show NAME]... [--text NAME=TEXT]... [--size W,H]\n",
                error.c_str());
        return 2;
    }
    std::string zip = args.zipPath;
    size_t slash = zip.find_last_of("\\/");
    // C:\skins\skin.zip gives folder "C:\skins\" and archive "skin.zip"; a bare name gives an
    // empty folder.
    std::string folder = slash == std::string::npos ? std::string() : zip.substr(0, slash + 1);
    CPaintManagerUI::SetInstance(instance);
    CPaintManagerUI::SetResourcePath(folder.c_str());

    CSkinViewWnd window(args);
    window.SetZipName(zip.substr(folder.size()));
    // Created at zero position and size; a --size change resizes it in OnInitWindow, which then
    // centres it.
    if (!window.Create(nullptr, "skinview", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_MINIMIZEBOX, 0, 0, 0, 0, 0)) {
        fprintf(stderr, "skinview: %s from %s could not be built\n", args.file.c_str(), args.zipPath.c_str());
        return 1;
    }
    window.ShowWindow(true);
    // Runs until OnFinalMessage posts the quit, then exits with 0; usage errors give 2 and a
    // failed build gives 1.
    CPaintManagerUI::MessageLoop();
    return 0;
}
