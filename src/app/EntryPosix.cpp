// Where a program starts on POSIX systems: its command line as bytes.
#include <cstdio>

#include "app/Driver.h"

int main(int argc, char** argv) { return veskar::runVeskar(veskar::programFormat(), argc, argv, stdout); }
