; The Windows installer of Vovize Viza, made by packaging/windows/make-package.sh.
; Installs for all users under Program Files; the competition data lives in each user's
; AppData folder and is never touched by the uninstaller.
; 64-bit stubs: runs on 64-bit Windows, and under Wine without its 32-bit part.
Target amd64-unicode
!include "x64.nsh"

Name "Vovize Viza ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vovize Viza"
InstallDirRegKey HKLM "Software\Vovize Viza" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Swedish.nlf"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vovize Viza"

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Vovize Viza"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\Avinstallera.exe"
    CreateDirectory "$SMPROGRAMS\Vovize Viza"
    CreateShortcut "$SMPROGRAMS\Vovize Viza\Vovize Viza.lnk" "$INSTDIR\viza.exe"
    WriteRegStr HKLM "Software\Vovize Viza" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vovize Viza"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vovize Viza"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\viza.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Avinstallera.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Avinstallera.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ; Only the installed files, by name: a folder chosen by hand may hold other things.
    !include "${FILELIST}"
    Delete "$INSTDIR\Avinstallera.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Vovize Viza\Vovize Viza.lnk"
    RMDir "$SMPROGRAMS\Vovize Viza"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\Vovize Viza"
SectionEnd
