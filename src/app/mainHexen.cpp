#include "app/Driver.h"

int main(int argc, char** argv) { return veskar::runVeskar(veskar::MapFormat::Hexen, argc, argv, stdout); }
