// The program's entry point: platform set-up, then the main dialog, whose result is the exit
// code.
#include <windows.h>
#include <commctrl.h>

#include "app/interface_texts.h"
#include "app/main_dialog.h"
#include "app/resource.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetProcessDPIAware();
    detectUiLanguage();
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = 8;
    controls.dwICC = ICC_LISTVIEW_CLASSES;
    if (!InitCommonControlsEx(&controls)) return 1;
    // 0 after every close, -1 when the dialog cannot be created.
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, mainDialogProc, 0));
}
