// The interface language and the fixed texts of the dialog's controls and table headers.
#pragma once

// Decides English or Spanish from the user's preferred interface languages and sets the
// thread's interface language to match.
void detectUiLanguage();

// Sets the labels, radio buttons, push buttons and column headers in the current language.
void applyInterfaceTexts();
