#pragma once
// The patch file beside an input, for a WAD or an archive that holds no patch.
#include <optional>
#include <string>

namespace veskar {

// In the input's folder, the file whose name is the input's with the
// extension of its last component (from its last ".", if any) replaced by
// ".deh" or, when there is none such, by ".bex", the whole name compared
// without regard to the case of the letters a to z; of several, the first in
// byte order. The path keeps the folder as typed. None when no entry of the
// folder has such a name.
std::optional<std::string> patchFileBeside(const std::string& inputPath);

}  // namespace veskar
