; The Windows installer of Tavrendel, built by tools/windows/package with
; NSIS (makensis -DVERSION=... -DBUILD=FOLDER -DICON=ICO -DOUTFILE=FILE installer.nsi),
; where FOLDER holds the programs and their licences as the zip holds them.
; A 64-bit Unicode installer: the programs, a Start-menu entry, the .gxt
; file type opening in the editor, the tool on the PATH if the user chooses,
; and an uninstaller that removes all of it. /S installs silently, and
; /PATH puts the tool on the PATH then.
Unicode true
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

Name "Tavrendel"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavrendel"
InstallDirRegKey HKLM "Software\Tavrendel" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${BUILD}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!define UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrendel"
!define ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Section "Tavrendel (required)" Programs
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${BUILD}\tavrendel.exe"
    File "${BUILD}\tavrendel-cli.exe"
    File "${BUILD}\LICENSE.txt"
    File "${BUILD}\README.txt"
    SetOutPath "$INSTDIR\licences"
    File "${BUILD}\licences\*.*"
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Tavrendel.lnk" "$INSTDIR\tavrendel.exe"

    ; The file type: an archive opens in the editor, with the archives' icon.
    WriteRegStr HKLM "Software\Classes\.gxt" "" "Tavrendel.Archive"
    WriteRegStr HKLM "Software\Classes\Tavrendel.Archive" "" "GXT text archive"
    WriteRegStr HKLM "Software\Classes\Tavrendel.Archive\DefaultIcon" "" "$INSTDIR\tavrendel.exe,1"
    WriteRegStr HKLM "Software\Classes\Tavrendel.Archive\shell\open\command" "" '"$INSTDIR\tavrendel.exe" "%1"'

    WriteRegStr HKLM "Software\Tavrendel" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL}" "DisplayName" "Tavrendel"
    WriteRegStr HKLM "${UNINSTALL}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL}" "DisplayIcon" "$INSTDIR\tavrendel.exe"
    WriteRegStr HKLM "${UNINSTALL}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL}" "NoRepair" 1
    WriteUninstaller "$INSTDIR\uninstall.exe"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; The folder of the programs at the end of the system's PATH, so that
; tavrendel-cli runs in any console.
Section /o "Add the command-line tool to the PATH" OnPath
    ReadRegStr $0 HKLM "${ENVIRONMENT}" "Path"
    WriteRegExpandStr HKLM "${ENVIRONMENT}" "Path" "$0;$INSTDIR"
    WriteRegDWORD HKLM "Software\Tavrendel" "OnPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

; Removes ";FOLDER" from the PATH that $0 holds, into $1.
Function un.WithoutFolder
    StrCpy $1 ""
    StrLen $3 ";$INSTDIR"
    StrCpy $4 0
    ${Do}
        StrCpy $5 $0 $3 $4
        ${If} $5 == ""
            ${ExitDo}
        ${EndIf}
        ${If} $5 == ";$INSTDIR"
            IntOp $4 $4 + $3
        ${Else}
            StrCpy $5 $0 1 $4
            StrCpy $1 "$1$5"
            IntOp $4 $4 + 1
        ${EndIf}
    ${Loop}
FunctionEnd

Section "Uninstall"
    ReadRegDWORD $2 HKLM "Software\Tavrendel" "OnPath"
    ${If} $2 == 1
        ReadRegStr $0 HKLM "${ENVIRONMENT}" "Path"
        Call un.WithoutFolder
        WriteRegExpandStr HKLM "${ENVIRONMENT}" "Path" "$1"
        SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
    Delete "$SMPROGRAMS\Tavrendel.lnk"
    Delete "$INSTDIR\tavrendel.exe"
    Delete "$INSTDIR\tavrendel-cli.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    RMDir /r "$INSTDIR\licences"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The file type, only while it is still this program's.
    ReadRegStr $0 HKLM "Software\Classes\.gxt" ""
    ${If} $0 == "Tavrendel.Archive"
        DeleteRegKey HKLM "Software\Classes\.gxt"
    ${EndIf}
    DeleteRegKey HKLM "Software\Classes\Tavrendel.Archive"
    DeleteRegKey HKLM "${UNINSTALL}"
    DeleteRegKey HKLM "Software\Tavrendel"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; For every user of the machine: the Start-menu entry among all users'.
; /PATH chooses the PATH's section, for a silent install (/S /PATH).
Function .onInit
    SetShellVarContext all
    ${GetOptions} $CMDLINE "/PATH" $0
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${OnPath}
    ${EndIf}
FunctionEnd
Function un.onInit
    SetShellVarContext all
FunctionEnd

