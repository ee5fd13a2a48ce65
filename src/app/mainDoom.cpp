/*
 * Starts the shared driver for the Doom map format, with stdout as console.
 */
#include "app/Driver.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return veskar::runVeskarWide(veskar::MapFormat::Doom, argc, argv, stdout); }
#else
int main(int argc, char** argv) { return veskar::runVeskar(veskar::MapFormat::Doom, argc, argv, stdout); }
#endif
