; Installer of Padlume (Ovix电脑锁). Built by scripts/release.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DSRCDIR=<checkout> -DBINDIR=<programs>
;            -DREADME=<ReadMe.txt> -DOUTFILE=<Setup.exe> installer/padlume.nsi
;
; Installs Padlume.exe and PadlumeTool.exe into Program Files, a Start-menu
; folder and an entry in "Programs and Features". The uninstaller ends a
; running Padlume, removes the log-on Run value and the Safe Mode entry in
; Winlogon\Userinit, then the files, the shortcuts and its own entries.

Unicode true

!macro REQUIRE name
  !ifndef ${name}
    !error "define ${name} (see scripts/release.sh)"
  !endif
!macroend
!insertmacro REQUIRE VERSION
!insertmacro REQUIRE SRCDIR
!insertmacro REQUIRE BINDIR
!insertmacro REQUIRE README
!insertmacro REQUIRE OUTFILE

!define PRODUCT "Ovix电脑锁"
!define PRODUCT_EN "Ovix PC Lock"
!define PUBLISHER "Padlume"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Padlume"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Ovix PC Lock"
!define APP_KEY "SOFTWARE\Ovix PC Lock\System"
!define WINLOGON_KEY "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon"
!define STARTUP_PROGRAM "Padlume.exe"
!define STARTUP_ARGS " /StartupLock"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Padlume"
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh

!define MUI_ICON "${SRCDIR}/resources/padlume.ico"
!define MUI_UNICON "${SRCDIR}/resources/padlume.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SRCDIR}/resources/installer-welcome.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SRCDIR}/resources/installer-welcome.bmp"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Padlume.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(RunProgram)"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString RunProgram ${LANG_SIMPCHINESE} "立即运行 ${PRODUCT}"
LangString RunProgram ${LANG_ENGLISH} "Run ${PRODUCT_EN} now"
LangString ToolShortcut ${LANG_SIMPCHINESE} "维护工具"
LangString ToolShortcut ${LANG_ENGLISH} "Tools"
LangString WaitUnlock ${LANG_SIMPCHINESE} "等待 ${PRODUCT} 解锁……"
LangString WaitUnlock ${LANG_ENGLISH} "Waiting for ${PRODUCT_EN} to be unlocked..."
LangString PadlumeLocked ${LANG_SIMPCHINESE} "${PRODUCT} 正在锁定屏幕，锁定时无法结束它。请先用解锁图案解锁，再点“重试”；点“取消”则停止。"
LangString PadlumeLocked ${LANG_ENGLISH} "${PRODUCT_EN} is locked and cannot be ended while locked. Unlock it with the unlock pattern, then choose Retry; Cancel stops here."

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} ${VERSION} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${PUBLISHER}"

; ---------------------------------------------------------------------------
; Shared helpers. The macros define one function for the installer and one
; (prefixed "un.") for the uninstaller.

; Ends the running Padlume.exe (and an open PadlumeTool.exe) of this logon
; session only - another user's Padlume keeps that user's session locked -
; and waits until the program file can be written again (at most 10 s).
; "Padlume.exe /Quit" ends the running Padlume and its guard as the tray's
; exit does, only while it is not locked (a locked Padlume and its guard
; refuse to be ended by other programs); the processes still found are an
; older Padlume, which /Quit has told to let itself be ended.
!macro END_PADLUME un
Function ${un}EndSessionProcesses
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  ; $1: this session. Unknown: nothing is ended.
  System::Call 'kernel32::GetCurrentProcessId() i .r0'
  System::Call 'kernel32::ProcessIdToSessionId(i r0, *i .r1) i .r4'
  ${If} $4 == 0
    Goto sessiondone
  ${EndIf}
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r2'  ; TH32CS_SNAPPROCESS
  ${If} $2 == -1
    Goto sessiondone
  ${EndIf}
  ; PROCESSENTRY32W: dwSize, 8 more fields, then szExeFile[260].
  System::Call '*(&l4, i, i, i, i, i, i, i, i, &w260) p .r3'
  System::Call 'kernel32::Process32FirstW(p r2, p r3) i .r4'
  ${DoWhile} $4 != 0
    System::Call '*$3(i, i, i .r5, i, i, i, i, i, i, &w260 .r6)'
    ${If} $6 == "Padlume.exe"
    ${OrIf} $6 == "PadlumeTool.exe"
      System::Call 'kernel32::ProcessIdToSessionId(i r5, *i .r7) i .r0'
      ${If} $0 != 0
      ${AndIf} $7 == $1
        System::Call 'kernel32::OpenProcess(i 0x0001, i 0, i r5) p .r0'  ; PROCESS_TERMINATE
        ${If} $0 != 0
          System::Call 'kernel32::TerminateProcess(p r0, i 1)'
          System::Call 'kernel32::CloseHandle(p r0)'
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::Process32NextW(p r2, p r3) i .r4'
  ${Loop}
  System::Free $3
  System::Call 'kernel32::CloseHandle(p r2)'
  sessiondone:
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function ${un}EndPadlume
  Push $0
  Push $1
  ; /Quit waits a few seconds for a locked Padlume to be unlocked and exits
  ; with 1 when it stays locked: the user is asked to unlock it first.
  ${If} ${FileExists} "$INSTDIR\Padlume.exe"
    ${Do}
      nsExec::Exec /TIMEOUT=30000 '"$INSTDIR\Padlume.exe" /Quit'
      Pop $0
      ${If} $0 != 1
        ${Break}
      ${EndIf}
      DetailPrint "$(WaitUnlock)"
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(PadlumeLocked)" /SD IDCANCEL IDRETRY +2
      Abort "$(PadlumeLocked)"
    ${Loop}
  ${EndIf}
  Call ${un}EndSessionProcesses
  ; A Padlume ended while locked leaves its restriction values set: reset
  ; them as the program's own exit does (each set to 0).
  WriteRegDWORD HKCU "Software\Microsoft\Windows\CurrentVersion\Policies\System" "DisableTaskmgr" 0
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  WriteRegDWORD HKLM "Software\Microsoft\Windows\CurrentVersion\Policies\System" "HideFastUserSwitching" 0
  SetRegView 32
  WriteRegDWORD HKCU "Software\Microsoft\Windows\CurrentVersion\Policies\Explorer" "NoClose" 0
  WriteRegDWORD HKCU "Software\Microsoft\Windows\CurrentVersion\Policies\Explorer" "NoLogoff" 0
  ${IfNot} ${FileExists} "$INSTDIR\Padlume.exe"
    Goto done
  ${EndIf}
  StrCpy $1 0
  ${Do}
    ClearErrors
    FileOpen $0 "$INSTDIR\Padlume.exe" a
    ${IfNot} ${Errors}
      FileClose $0
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 >= 100
      DetailPrint "Padlume.exe is still in use"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Loop}
  done:
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro END_PADLUME ""
!insertmacro END_PADLUME "un."

; Stack in: text, entry (entry on top). Stack out: count, result (count on
; top). Removes the occurrences of entry from text in one pass, compared
; case-sensitively; nothing else changes.
Function un.RemoveEntry
  Exch $R1              ; entry
  Exch
  Exch $R0              ; text
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrLen $R3 $R1
  StrCpy $R4 ""         ; result
  StrCpy $R2 0          ; occurrences removed
  ${If} $R3 > 0
    ${Do}
      StrLen $R5 $R0
      ${If} $R5 == 0
        ${Break}
      ${EndIf}
      StrCpy $R5 $R0 $R3
      ${If} $R5 S== $R1
        IntOp $R2 $R2 + 1
        StrCpy $R0 $R0 "" $R3
      ${Else}
        StrCpy $R5 $R0 1
        StrCpy $R4 "$R4$R5"
        StrCpy $R0 $R0 "" 1
      ${EndIf}
    ${Loop}
  ${Else}
    StrCpy $R4 $R0
  ${EndIf}
  StrCpy $R0 $R4
  StrCpy $R1 $R2
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Exch $R0              ; result under ...
  Exch
  Exch $R1              ; ... count on top
FunctionEnd

; Stack in: text, folder (folder on top, ending in a backslash). Stack out:
; count, result (count on top). The rule PadlumeTool /Disable applies to the
; Userinit value: removes the entry for folder's Padlume.exe, quoted
; (,"<folder>Padlume.exe" /StartupLock) and unquoted as an earlier version
; wrote it, again and again until none is left, since the text on both sides
; of a removed entry can join into a new one.
Function un.RemoveEntriesOf
  Exch $R1              ; folder
  Exch
  Exch $R0              ; text
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R2 0          ; entries removed
  ${Do}
    Push $R0
    Push ',"$R1${STARTUP_PROGRAM}"${STARTUP_ARGS}'
    Call un.RemoveEntry
    Pop $R3
    Pop $R0
    Push $R0
    Push ",$R1${STARTUP_PROGRAM}${STARTUP_ARGS}"
    Call un.RemoveEntry
    Pop $R4
    Pop $R0
    IntOp $R2 $R2 + $R3
    IntOp $R2 $R2 + $R4
    ${If} $R3 == 0
    ${AndIf} $R4 == 0
      ${Break}
    ${EndIf}
  ${Loop}
  StrCpy $R1 $R2
  Pop $R4
  Pop $R3
  Pop $R2
  Exch $R0              ; result under ...
  Exch
  Exch $R1              ; ... count on top
FunctionEnd

; Removes the Safe Mode entry of this installation's Padlume.exe from
; Userinit, in either form, if it is there.
Function un.RemoveSafeModeEntry
  Push $0
  Push $1
  Push $2
  Push $3
  ; APP_PATH is the folder Padlume last ran from; an earlier PadlumeTool built
  ; its entry from it, spelled as there (the same folder, maybe in another case).
  ReadRegStr $0 HKCU "${APP_KEY}" "APP_PATH"
  ; Windows reads Userinit in the native view; the tool writes it there too.
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ClearErrors
  ReadRegStr $1 HKLM "${WINLOGON_KEY}" "Userinit"
  ${If} ${Errors}
    ; Missing, or too long to read whole: nothing is written.
    DetailPrint "Userinit not read"
    StrCpy $1 ""
  ${EndIf}

  ; Interactive: let the tool remove the entry and tell the user, when the
  ; entry is there. A silent uninstall must not stop at the tool's message
  ; box, so it only does the direct removal below.
  ${IfNot} ${Silent}
  ${AndIf} ${FileExists} "$INSTDIR\PadlumeTool.exe"
    Push $1
    Push "$INSTDIR\"
    Call un.RemoveEntriesOf
    Pop $2
    Pop $3
    ${If} $2 > 0
      DetailPrint "PadlumeTool.exe /Disable"
      ExecWait '"$INSTDIR\PadlumeTool.exe" /Disable'
      ClearErrors
      ReadRegStr $1 HKLM "${WINLOGON_KEY}" "Userinit"
      ${If} ${Errors}
        StrCpy $1 ""
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ; Direct removal, with the tool's rule, of the entry for this folder.
  Push $1
  Push "$INSTDIR\"
  Call un.RemoveEntriesOf
  Pop $2
  Pop $3
  ${If} $0 == "$INSTDIR\"
  ${AndIf} $0 S!= "$INSTDIR\"
    Push $3
    Push $0
    Call un.RemoveEntriesOf
    Pop $1
    Pop $3
    IntOp $2 $2 + $1
  ${EndIf}
  ${If} $2 > 0
    DetailPrint "Userinit: $3"
    WriteRegStr HKLM "${WINLOGON_KEY}" "Userinit" $3
  ${EndIf}
  SetRegView 32
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; ---------------------------------------------------------------------------

Function .onInit
  SetShellVarContext all
FunctionEnd

Section "Padlume"
  SectionIn RO
  Call EndPadlume
  SetOutPath "$INSTDIR"
  File "${BINDIR}/Padlume.exe"
  File "${BINDIR}/PadlumeTool.exe"
  File "/oname=ReadMe.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${PRODUCT}.lnk" "$INSTDIR\Padlume.exe" "" "$INSTDIR\Padlume.exe" 0
  CreateShortcut "${MENU_FOLDER}\${PRODUCT} $(ToolShortcut).lnk" "$INSTDIR\PadlumeTool.exe" "" "$INSTDIR\PadlumeTool.exe" 0
  CreateShortcut "${MENU_FOLDER}\ReadMe.lnk" "$INSTDIR\ReadMe.txt"

  ; "0" makes Padlume's next start its first run: it shows its first-run
  ; message and opens the settings, where the user sets a pattern. Only a
  ; new installation gets it: an upgrade over the user's settings file (or
  ; its last good copy) in the user's own application data leaves it alone.
  SetShellVarContext current
  StrCpy $0 "$APPDATA\Brevane\OvixPLS.cfg"
  SetShellVarContext all
  ${IfNot} ${FileExists} "$0"
  ${AndIfNot} ${FileExists} "$0.good"
    WriteRegStr HKCU "${APP_KEY}" "FirstRun" "0"
  ${EndIf}

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Padlume.exe,0"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  Call un.EndPadlume
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  Call un.RemoveSafeModeEntry

  ; The program file may stay locked for a moment after the process ended.
  StrCpy $1 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\Padlume.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 >= 50
      ${Break}
    ${EndIf}
    Sleep 100
  ${Loop}
  Delete "$INSTDIR\PadlumeTool.exe"
  Delete "$INSTDIR\ReadMe.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${MENU_FOLDER}\${PRODUCT}.lnk"
  Delete "${MENU_FOLDER}\${PRODUCT} 维护工具.lnk"
  Delete "${MENU_FOLDER}\${PRODUCT} Tools.lnk"
  Delete "${MENU_FOLDER}\ReadMe.lnk"
  RMDir "${MENU_FOLDER}"

  ; The lock picture kept between locks (the user's settings stay).
  SetShellVarContext current
  Delete "$LOCALAPPDATA\Brevane\PadlumeBackground.cache"
  RMDir "$LOCALAPPDATA\Brevane"
  SetShellVarContext all

  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
