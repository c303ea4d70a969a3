// What a click on a mode button and an edit of a query field do.
#pragma once

// Switches to the mode of the clicked radio button and searches.
void onModeButton(int controlId);

// Withdraws the results after a change of a query field's text while the catalogue is loaded;
// returns whether it acted (the dialog answers the notification with that).
bool onFieldEdited(int controlId);
