#pragma once
// The store, the sign-in, the settings and the small dialogs join the screen manager's view
// registry; the back key's quit dialog and the rising tip are hooked to the folders below.
#include <nlohmann/json.hpp>

void RegisterStoreScreens();

// For dumps: "store" (the open page and every row; null before the store was built),
// "signIn" (the record, whether a claim is possible, the dialog), "settings" (the stored
// switches and the aim sensitivity) and "audio" (what is muted).
nlohmann::json StoreScreensDump();
