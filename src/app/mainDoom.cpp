#include "app/Driver.h"

int main(int argc, char** argv) { return veskar::runVeskar(veskar::MapFormat::Doom, argc, argv, stdout); }
