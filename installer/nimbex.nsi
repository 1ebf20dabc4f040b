; Nimbex's installer and uninstaller, one script for both architectures.
; makensis -DTARGET=x86-ansi|amd64-unicode -DFILES_NSH=files.nsh -DOUTFILE=NimbexSetup.exe
;          -DVERSION=1.0.0.1 -DICON=logo.ico nimbex.nsi
;
; The installer puts the shipped files into the install folder (one whose
; paths the program can open: a longer one is refused), records the vendor,
; offers start with Windows and leaves uninst.exe beside the program.
; The uninstaller shows the skinned window of KRSetupSkinDll (loaded from a copy
; in $PLUGINSDIR so the installed one can be removed), offers to bring back the
; DNS servers Nimbex found at its first start, ends a running Nimbex and
; removes every file and registry value the installer and the program wrote;
; what is still in use goes at the next restart, and the finished page says
; so. With /S it shows nothing, asks nothing and restores nothing.

!ifndef TARGET | FILES_NSH | OUTFILE | VERSION | ICON
  !error "TARGET, FILES_NSH, OUTFILE, VERSION and ICON must be defined"
!endif

!if "${TARGET}" == "amd64-unicode"
  Unicode true
  Target amd64-unicode
  !define PROGRAM_FILES "$PROGRAMFILES64"
!else
  Unicode false
  Target x86-ansi
  !define PROGRAM_FILES "$PROGRAMFILES"
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"
!include "${FILES_NSH}"

; The program opens its files by full path through the ANSI calls, which take
; MAX_PATH (260) characters with the terminating zero: the folder, a backslash
; and the longest path below it (NX_LONGEST_FILE, counted by list_files.cmake)
; must fit, or the program cannot load its libraries there.
!define /math MAX_FOLDER_LENGTH 258 - ${NX_LONGEST_FILE}

!define PRODUCT "Nimbex"
!define PROGRAM_KEY "SOFTWARE\Korvel\Nimbex"          ; the program's default key
!define VENDOR_KEY "SOFTWARE\Korvel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Nimbex"                             ; the executable's name less ".exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nimbex"
!define MAIN_WINDOW_CLASS "CKRMainDlg"
!define ID_TRAY_EXIT 32774                             ; the tray menu's exit command
!define SKIN_DLL "KRSetupSkinDll.dll"
!define SKIN_WINDOW_CLASS "UninstallMainWnd"
!define SKIN_WINDOW_TITLE "KRInstallMainWindow"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAM_FILES}\Korvel\Nimbex"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "Korvel ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "Korvel"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright Korvel"

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Nimbex.exe"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
; Shown only when the skinned window cannot be: the uninstaller's own progress.
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Texts as language strings: an ANSI installer carries them in the language's
; code page (936), where plain script strings would lose every CJK character.
LangString SEC_AUTORUN ${LANG_SIMPCHINESE} "开机时自动启动（在托盘中运行）"
LangString LNK_UNINSTALL ${LANG_SIMPCHINESE} "卸载 ${PRODUCT}"
LangString ASK_UNINSTALL ${LANG_SIMPCHINESE} "确定要卸载 ${PRODUCT} 吗？"
LangString REMOVED_AT_RESTART ${LANG_SIMPCHINESE} "${PRODUCT} 已卸载。部分文件正在使用中，将在电脑重新启动后删除。"
LangString FOLDER_TOO_LONG ${LANG_SIMPCHINESE} "安装路径过长，${PRODUCT} 无法在此运行。请选择不超过 ${MAX_FOLDER_LENGTH} 个字符的路径。"
LangString ASK_RESTORE_DNS ${LANG_SIMPCHINESE} "是否将网络连接的 DNS 服务器恢复为 ${PRODUCT} 首次运行时保存的设置（$3）？"

Var Interactive   ; 1: the user is there to be asked (no /S)
Var Windowed      ; 1: the skinned window shows the uninstallation
Var ProgramKey    ; the program's key as Language.ini names it

; A running Nimbex holds its files open: ask it to exit as its tray menu does,
; then wait for its process to end. The window goes well before the process
; lets go of its files, and the program's exit may wait up to a minute for a
; DNS change to finish: the bound is longer than that.
!define STOP_WAIT_MS 75000
!define SYNCHRONIZE 0x00100000
!macro NX_STOP_PROGRAM un
Function ${un}StopProgram
  FindWindow $0 "${MAIN_WINDOW_CLASS}"
  ${If} $0 == 0
    Return
  ${EndIf}
  System::Call "user32::GetWindowThreadProcessId(p r0, *i 0 r1) i"
  System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2"
  SendMessage $0 ${WM_COMMAND} ${ID_TRAY_EXIT} 0 /TIMEOUT=5000
  ${If} $2 P<> 0
    System::Call "kernel32::WaitForSingleObject(p r2, i ${STOP_WAIT_MS}) i"
    System::Call "kernel32::CloseHandle(p r2)"
    Return
  ${EndIf}
  ; No handle to wait on: at least until the window is gone.
  ${For} $1 1 50
    Sleep 100
    FindWindow $0 "${MAIN_WINDOW_CLASS}"
    ${IfThen} $0 == 0 ${|} ${Break} ${|}
  ${Next}
FunctionEnd
!macroend
!insertmacro NX_STOP_PROGRAM ""
!insertmacro NX_STOP_PROGRAM "un."

; $0: 1 when the program can run from $INSTDIR, 0 when the path is too long.
; Counted in the ANSI code page's bytes, as the program's calls count it.
Function CheckInstallFolder
!if "${TARGET}" == "amd64-unicode"
  StrCpy $0 $INSTDIR
  System::Call "kernel32::WideCharToMultiByte(i 0, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r0"
  IntOp $0 $0 - 1
!else
  StrLen $0 $INSTDIR
!endif
  ${If} $0 > ${MAX_FOLDER_LENGTH}
    StrCpy $0 0
  ${Else}
    StrCpy $0 1
  ${EndIf}
FunctionEnd

; The folder page keeps the user until the folder is one the program runs from.
Function DirectoryPageLeave
  Call CheckInstallFolder
  ${If} $0 == 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(FOLDER_TOO_LONG)"
    Abort
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext all
  ; Silent: a folder given by /D= that the program cannot run from installs nothing.
  ${If} ${Silent}
    Call CheckInstallFolder
    ${If} $0 == 0
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  Call StopProgram
  !insertmacro NX_INSTALL_FILES
  WriteRegStr HKLM "${PROGRAM_KEY}" "vendor" "korvel"
  WriteUninstaller "$INSTDIR\uninst.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Korvel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Nimbex.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninst.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\Nimbex.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\$(LNK_UNINSTALL).lnk" "$INSTDIR\uninst.exe"
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\Nimbex.exe"
SectionEnd

; The program's own switch writes the same value: the quoted path and -autorun.
Section "$(SEC_AUTORUN)" SecAutorun
  WriteRegStr HKLM "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\Nimbex.exe" -autorun'
SectionEnd

; ---------------------------------------------------------------- uninstaller

Function un.onInit
  SetShellVarContext all
  StrCpy $Interactive 1
  StrCpy $Windowed 0
  ${If} ${Silent}
    StrCpy $Interactive 0
    Return
  ${EndIf}
  ; The window reads its skin from the "skin" folder beside the library.
  InitPluginsDir
  CreateDirectory "$PLUGINSDIR\skin"
  CopyFiles /SILENT "$INSTDIR\${SKIN_DLL}" "$PLUGINSDIR"
  CopyFiles /SILENT "$INSTDIR\skin\skin.zip" "$PLUGINSDIR\skin"
  StrCpy $1 $CMDLINE
  StrCpy $2 $INSTDIR
  ; Blocks until the user chose; "close" means keep everything.
  System::Call "$PLUGINSDIR\${SKIN_DLL}::InitKRSkinEngine(m r1, m r2, *i .r3) m .r0"
  ${If} $0 == "close"
    Call un.UnloadSkinDll
    Quit
  ${EndIf}
  FindWindow $4 "${SKIN_WINDOW_CLASS}" "${SKIN_WINDOW_TITLE}"
  ${If} $4 != 0
    StrCpy $Windowed 1
    SetSilent silent   ; the skinned window stands in for the uninstaller's pages
    Return
  ${EndIf}
  ; No skinned window (the library or its skin is missing): ask plainly and
  ; show the uninstaller's own progress page.
  Call un.UnloadSkinDll
  MessageBox MB_YESNO|MB_ICONQUESTION "$(ASK_UNINSTALL)" IDYES +2
  Quit
FunctionEnd

Function un.UnloadSkinDll
  System::Call "kernel32::GetModuleHandle(t '$PLUGINSDIR\${SKIN_DLL}') p .r0"
  ${If} $0 != 0
    System::Call "kernel32::FreeLibrary(p r0)"
  ${EndIf}
FunctionEnd

; Stack: the percentage done.
Function un.ReportProgress
  Exch $0
  ${If} $Windowed == 1
    System::Call "$PLUGINSDIR\${SKIN_DLL}::KRSendMessage(m 'INSTALLPROGRESS', i r0) i"
  ${EndIf}
  Pop $0
FunctionEnd

; A key named in Language.ini is only removed when it lies under the vendor's
; key: a mistyped setting must not take a foreign key with it. $0: the name.
Function un.RemoveConfiguredKey
  StrCpy $1 $0 16
  ${If} $1 == "${VENDOR_KEY}\"
    DeleteRegKey HKLM $0
  ${EndIf}
FunctionEnd

; The DNS servers the program saved at its first start, through nxdiag (the
; program's own restore), before nxdiag goes with the files.
Function un.OfferDnsRestore
  ReadRegStr $1 HKLM $ProgramKey "FirstDNS"
  ReadRegStr $2 HKLM $ProgramKey "SecondDNS"
  ${If} $1 == ""
  ${OrIfNot} ${FileExists} "$INSTDIR\nxdiag.exe"
    Return
  ${EndIf}
  ; Owned by the skinned window when it shows, so it stays in front of it.
  FindWindow $0 "${SKIN_WINDOW_CLASS}" "${SKIN_WINDOW_TITLE}"
  ${If} $0 == 0
    StrCpy $0 $HWNDPARENT
  ${EndIf}
  StrCpy $3 "$1 $2"
  System::Call "user32::MessageBox(p r0, t '$(ASK_RESTORE_DNS)', t '${PRODUCT}', i 0x10024) i .r4"   ; yes/no, question, foreground
  ${If} $4 == 6   ; IDYES
    nsExec::Exec '"$INSTDIR\nxdiag.exe" restore-dns $3'
    Pop $4
  ${EndIf}
FunctionEnd

!macro NX_REMOVE_CRASH_FILES folder
  Delete "${folder}\ERRORLOG.TXT"
  Delete "${folder}\CRASH.DMP"
  RMDir "${folder}"
!macroend

Section "Uninstall"
  ReadINIStr $ProgramKey "$INSTDIR\Language.ini" "Registry" "RegistryPath"
  ReadINIStr $R9 "$INSTDIR\Language.ini" "KERNEL" "StunClientReg"
  StrCpy $1 $ProgramKey 16
  ${If} $1 != "${VENDOR_KEY}\"
    StrCpy $ProgramKey "${PROGRAM_KEY}"
  ${EndIf}
  ${If} $Interactive == 1
    Call un.OfferDnsRestore
  ${EndIf}
  Call un.StopProgram

  ; What is still in use (a copy that did not end in time) goes at the next
  ; restart, and the finished page says so.
  !insertmacro NX_REMOVE_FILES
  ; A crash where the program's folder could not be written left its report
  ; in the user's own folder (the temporary one where there is no other).
  SetShellVarContext current
  !insertmacro NX_REMOVE_CRASH_FILES "$LOCALAPPDATA\${PRODUCT}"
  !insertmacro NX_REMOVE_CRASH_FILES "$TEMP\${PRODUCT}"
  SetShellVarContext all
  RMDir /REBOOTOK "$INSTDIR\skin"
  RMDir /REBOOTOK "$INSTDIR"
  ${If} ${RebootFlag}
    RMDir /REBOOTOK "${PROGRAM_FILES}\Korvel"   ; only if empty by then
  ${Else}
    RMDir "${PROGRAM_FILES}\Korvel"
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\$(LNK_UNINSTALL).lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$DESKTOP\${PRODUCT}.lnk"

  DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  StrCpy $0 $R9
  Call un.RemoveConfiguredKey
  StrCpy $0 $ProgramKey
  Call un.RemoveConfiguredKey
  DeleteRegKey HKLM "${PROGRAM_KEY}"
  DeleteRegKey /ifempty HKLM "${VENDOR_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Push 100
  Call un.ReportProgress

  StrCpy $0 0
  ${If} ${RebootFlag}
    StrCpy $0 1
  ${EndIf}
  ${If} $Windowed == 1
    ; Returns once the user closed the finished page; then the library goes.
    System::Call "$PLUGINSDIR\${SKIN_DLL}::KRSendMessage(m 'INSTALLFINISH', i r0) i ?u"
  ${ElseIf} $0 == 1
    MessageBox MB_OK|MB_ICONINFORMATION "$(REMOVED_AT_RESTART)" /SD IDOK
  ${EndIf}
SectionEnd
