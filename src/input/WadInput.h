#pragma once
// A WAD file as the run's input.
#include <memory>
#include <string>

#include "input/Input.h"

namespace veskar {

std::unique_ptr<Input> makeWadInput(const std::string& path, Wad wad);

}  // namespace veskar
