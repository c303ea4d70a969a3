// "Copy table": the export text built whole, then handed to the clipboard in one movable block.
#include "app/copy_table.h"

#include <cstring>
#include <string>

#include "app/resource.h"
#include "app/win_controls.h"
#include "present/export_table.h"

namespace {

// The block is filled before the clipboard is opened, so the clipboard is held open only to
// empty it and take the block. Returns whether the clipboard took the block; on every failure
// the block is freed and an opened clipboard closed.
bool handToClipboard(const std::wstring& text) {
    const ClipboardCalls& calls = clipboardCalls;
    const SIZE_T sizeBytes = (text.size() + 1) * sizeof(wchar_t);  // with the terminating 0
    HGLOBAL block = calls.globalAlloc(GMEM_MOVEABLE, sizeBytes);
    if (block == nullptr) return false;
    void* bytes = calls.globalLock(block);
    if (bytes == nullptr) {
        calls.globalFree(block);
        return false;
    }
    std::memcpy(bytes, text.c_str(), sizeBytes);
    calls.globalUnlock(block);

    if (!calls.openClipboard(appState.dialog)) {
        calls.globalFree(block);
        return false;
    }
    if (!calls.emptyClipboard() || calls.setClipboardData(CF_UNICODETEXT, block) == nullptr) {
        calls.closeClipboard();
        calls.globalFree(block);
        return false;
    }
    // The block belongs to the clipboard now.
    calls.closeClipboard();
    return true;
}

}  // namespace

void copyTable() {
    if (appState.currentResults.empty()) return;
    if (handToClipboard(exportTableText(currentRows())))
        DlgItemSetText(IDC_STATUS, inLanguage({L"Copied all result rows as a tab-separated table.",
                                               L"Se han copiado los resultados separados por tabuladores."},
                                              appState.uiLanguage));
    else
        DlgItemSetText(IDC_STATUS, inLanguage({L"The clipboard is unavailable. Try again.",
                                               L"El portapapeles no est\u00E1 disponible. Int\u00E9ntalo de nuevo."},
                                              appState.uiLanguage));
}
