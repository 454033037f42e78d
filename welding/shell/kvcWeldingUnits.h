#pragma once
// Start-up and shut-down of the application's units on top of the forms and
// UI layer: weldingInitialise() runs commonInitialise() (which starts the
// database and core units first) and then the application's units top to
// bottom; weldingFinalise() ends them bottom to top and then the layers below.

void weldingInitialise();
void weldingFinalise();
bool weldingInitialised();
