// The runner's own Flash 8 loader: a one-frame movie that carries the form-id and port
// placeholders the projector patches, and nothing a headless run would need beyond them.
#pragma once

#include <vector>

std::vector<unsigned char> BuildHeadlessLoaderMovie();
