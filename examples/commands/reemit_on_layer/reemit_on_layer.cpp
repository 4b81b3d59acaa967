// SPDX-License-Identifier: MIT
// reemit_on_layer: an external command that answers the selection with the selection itself,
// every element written back on layer F of its own layer group in colour 6, texts included,
// curves kept as curves. Like every external command, it finds the exchange file JWC_TEMP.TXT
// in its own folder, where the host wrote it, and writes its answer over it.
#include <g513/exchange/jgdata.h>
#include <g513/platform/platform.h>

#include <cstdio>
#include <string>

namespace {

// Where the elements go: a layer 0 to 15 (0xF here) and a colour number.
constexpr int kLayer = 0xF;
constexpr int kColour = 6;

}  // namespace

int main() {
    const std::string file = g513::ExchangeFileBeside(g513::platform::OwnPath());
    g513::TJGdata jg;
    if (jg.OpenTempFile(file) != g513::platform::ReadResult::ok) {
        std::fprintf(stderr, "reemit_on_layer: cannot read %s\n", file.c_str());
        return 1;
    }
    jg.S_Init();
    // Everything not named here (layer group, line type, width, text code) stays each
    // element's own.
    jg.S_EntAllp({.layer = kLayer, .colour = kColour, .text_colour = kColour});
    std::string error;
    if (!jg.SaveTempFile(file, &error)) {
        std::fprintf(stderr, "reemit_on_layer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
