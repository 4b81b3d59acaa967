// SPDX-License-Identifier: MIT
// Reading an ASCII DXF drawing (R12 to the current version) for the gap filling: the lines,
// circles and arcs of its model space in the drawing's order, what was left out and why, and
// what the writer needs to add lines to the file without touching any other byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dxf/elements.h"
#include "dxf/layers.h"
#include "dxf/names.h"

namespace g513::dxf {

// The most lines, circles and arcs a drawing may give, counted before any is placed: a bound on
// the memory and time of a run, whatever its inserts multiply.
inline constexpr uint64_t kMostElements = 20'000'000;

struct ReadOptions {
    // Only the entities on these layers (UTF-8, any case) are taken; empty takes every layer.
    std::vector<std::string> layers;
    uint64_t most_elements = kMostElements;
    // Hears now and then how many bytes of the file are read, and the file's size.
    std::function<void(uint64_t done, uint64_t size)> progress;
};

// Where the writer puts its records, and what they must carry to fit the file.
struct WritePlan {
    static constexpr std::size_t kNowhere = std::string_view::npos;
    // The byte offset of the "0" group of the ENDSEC that closes the ENTITIES section.
    std::size_t entities_end = kNowhere;
    // The byte offset of the "0" group of the ENDTAB that closes the layer table, and the
    // table's handle.
    std::size_t layer_table_end = kNowhere;
    std::string layer_table_handle;
    // The value line of $HANDSEED: its offset and length (without the line break).
    std::size_t handseed_value = kNowhere;
    std::size_t handseed_length = 0;
    bool handles = false;            // objects carry handles (R13 on, or R12 with $HANDLING 1)
    bool subclass_markers = false;   // R13 on
    uint64_t first_free_handle = 0;  // past $HANDSEED and every handle in the file
    std::string model_space;         // the handle of the model space's block record, if any
    std::string continuous;          // the spelling of the line type CONTINUOUS in the file
    std::string plot_style;          // the plot style handle (390) of layer 0's entry, if any
    std::string line_break = "\r\n";
    bool padded_codes = false;  // group codes right-aligned in three columns
    NameCoding coding;
};

struct Drawing {
    Elements elements;
    std::string version;  // $ACADVER, empty when the header has none
    int insunits = -1;    // $INSUNITS, -1 when the header has none
    // The entities that gave no element: the kinds by name (in their first appearance's
    // order), and the others by reason.
    std::vector<std::pair<std::string, uint64_t>> not_considered;
    uint64_t hidden = 0, outside_layers = 0, out_of_plane = 0;
    std::vector<LayerInfo> layers;  // of the table, then those only entities name
    WritePlan plan;
};

struct ReadFailure {
    std::size_t line = 0;  // 0 when no line is to blame
    std::string message;
};

// Reads the drawing in `bytes` (a whole ASCII DXF file). False with `failure` set when the file
// is malformed or cut short, a block inserts itself, or the drawing would give more than
// `most_elements` elements; `drawing` is then incomplete. Throws only std::bad_alloc.
bool ReadDxf(std::string_view bytes, const ReadOptions& options, Drawing& drawing,
             ReadFailure& failure);

// The name of an $INSUNITS value ("millimeters"), or "" for one the format does not define.
std::string_view UnitName(int insunits);

}  // namespace g513::dxf
