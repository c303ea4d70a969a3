// Definition of the global state record.
#include "app/app_state.h"

AppState appState;
