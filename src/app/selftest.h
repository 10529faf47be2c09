#pragma once

#include <QString>

class ConverterApp;

// A check of an installation: with MARLO_SELFTEST=1 in its environment the
// program builds and shows its window as usual, then writes to standard output
// the program folder it found, its edition and whether each file it reads from
// that folder loads, and ends the event loop with the exit status: 0 when everything
// loaded.
void startSelfTest(ConverterApp &converter, const QString &programFolder);

// True when the environment asks for the check.
bool selfTestRequested();
