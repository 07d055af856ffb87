; The Windows installer, in Simplified Chinese: for all users (Program Files, HKLM) or for the
; current user alone without administrator rights (the user's local programs folder, HKCU),
; chosen on the first page or by /AllUsers or /CurrentUser; silent with /S. Installing over an
; installed copy upgrades or repairs it in place. Made by scripts/package-windows, which passes
; VERSION, STAGE (the folder of the files to install), ICON, URL (the maker's site) and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "原创内容生成"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\seo-rewriter"
; The program's main window class: how a running copy is found.
!define WINDOW_CLASS "SeoRewriterMainWindow"

Name "${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "seo-rewriter"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "seo-rewriter"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "seo-rewriter"
!define MULTIUSER_USE_PROGRAMFILES64
; A copy already installed decides the default mode and the folder.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "UninstallString"
!define MULTIUSER_INSTALLMODE_FUNCTION InstalledFolder
; The uninstaller finds its mode from where it stands.
!define MULTIUSER_NOUNINSTALL
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\seo-rewriter.exe"
!define MUI_FINISHPAGE_RUN_NOTCHECKED

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; The folder of an installed copy in the chosen mode's registry hive, from its uninstaller's path.
Function InstalledFolder
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "UninstallString"
  ${If} $0 != ""
    ; '"C:\…\uninstall.exe"': without the quotes and the file name.
    StrCpy $0 $0 "" 1
    StrCpy $0 $0 -1
    ${GetParent} $0 $INSTDIR
  ${EndIf}
FunctionEnd

; Windows refuses to replace or delete a running program: ask for it to be closed first. A silent
; run cannot ask, so it ends with exit code 2 and changes nothing.
!macro CLOSE_RUNNING_COPY
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} 正在运行。请先关闭它，再点击“重试”。" /SD IDCANCEL IDRETRY`
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
!macroend

Function .onInit
  SetRegView 64
  !insertmacro MULTIUSER_INIT
  !insertmacro CLOSE_RUNNING_COPY
FunctionEnd

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  ; An installed copy, older or the same version, is uninstalled first by its own uninstaller,
  ; in place (_?=), so files it had that this version no longer has go too and no second entry
  ; is left; the user's files stay.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "UninstallString"
  ${If} $0 != ""
    StrCpy $0 $0 "" 1
    StrCpy $0 $0 -1
    ${GetParent} $0 $1
    ${If} ${FileExists} $0
      DetailPrint "卸载已安装的版本"
      ExecWait '"$0" /S _?=$1' $2
      Delete $0
      RMDir $1
    ${EndIf}
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${STAGE}/seo-rewriter.exe"
  File "${STAGE}/seo-answer-eval.exe"
  File "${STAGE}/seo-rewriter-cli.exe"
  File "${STAGE}/content-service.exe"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\seo-rewriter.exe" "" "$INSTDIR\seo-rewriter.exe" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "seo-rewriter"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\seo-rewriter.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; Nothing to modify and no repair beside installing again.
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "桌面快捷方式" SectionDesktop
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\seo-rewriter.exe" "" "$INSTDIR\seo-rewriter.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} "程序、答案解析助手、本机试用服务和说明。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionDesktop} "在桌面上放一个启动 ${PRODUCT} 的快捷方式。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  SetRegView 64
  ; Installed for all users when the machine-wide entry names this folder.
  SetShellVarContext current
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
  ${If} $0 == '"$INSTDIR\uninstall.exe"'
    SetShellVarContext all
  ${EndIf}
  !insertmacro CLOSE_RUNNING_COPY
FunctionEnd

; Only what was installed: the user's files in the folder (batch outputs, say) keep it.
Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  Delete "$INSTDIR\seo-rewriter.exe"
  Delete "$INSTDIR\seo-answer-eval.exe"
  Delete "$INSTDIR\seo-rewriter-cli.exe"
  Delete "$INSTDIR\content-service.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
