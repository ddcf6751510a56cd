#pragma once
// Registers the list widgets' template component types.
void RegisterListWidgets();
