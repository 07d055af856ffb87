; The Windows installer: the program under Program Files, a Start-menu entry with its icon, an
; uninstaller. Made by scripts/package-windows, which passes VERSION, STAGE (the folder of the
; files to install), ICON and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

Name "原创内容生成"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\seo-rewriter"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "seo-rewriter"
VIAddVersionKey "FileDescription" "原创内容生成"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "seo-rewriter"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\seo-rewriter"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext all
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "${STAGE}/seo-rewriter.exe"
  File "${STAGE}/seo-answer-eval.exe"
  File "${STAGE}/content-service.exe"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\原创内容生成.lnk" "$INSTDIR\seo-rewriter.exe" "" "$INSTDIR\seo-rewriter.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "原创内容生成"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\seo-rewriter.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  Delete "$SMPROGRAMS\原创内容生成.lnk"
  Delete "$INSTDIR\seo-rewriter.exe"
  Delete "$INSTDIR\seo-answer-eval.exe"
  Delete "$INSTDIR\content-service.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
