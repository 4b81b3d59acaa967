// SPDX-License-Identifier: MIT
// The records the writer adds, laid out as the file lays out its own.
#include "dxf/writer.h"

#include <algorithm>
#include <cstring>

#include "dxf/groups.h"

namespace g513::dxf {

namespace {

// The records added, in the file's layout: its line breaks, and its group codes right-aligned
// in three columns where its own are.
class Records {
  public:
    explicit Records(const WritePlan& plan) : plan_(plan) {}

    void Code(int code) {
        const std::string digits = std::to_string(code);
        if (plan_.padded_codes && digits.size() < 3) text_.append(3 - digits.size(), ' ');
        text_ += digits;
        text_ += plan_.line_break;
    }
    void Group(int code, std::string_view value) {
        Code(code);
        text_ += value;
        text_ += plan_.line_break;
    }

    std::string& text() { return text_; }

  private:
    const WritePlan& plan_;
    std::string text_;
};

// What Records::Group(code, value) writes, for a value written at `out` by `write`.
template <class Write>
void AppendValue(std::string& text, std::string_view line_break, Write&& write) {
    char value[kRealTextMax];
    text.append(value, write(value));
    text += line_break;
}

bool HasLayer(const Drawing& drawing, std::string_view name) {
    const std::string key = NameKey(name);
    return std::any_of(drawing.layers.begin(), drawing.layers.end(),
                       [&key](const LayerInfo& l) { return l.in_table && NameKey(l.name) == key; });
}

std::string LayerEntry(const WritePlan& plan, std::string_view name, uint64_t& handle) {
    Records r(plan);
    r.Group(0, "LAYER");
    if (plan.handles) r.Group(5, HandleText(handle++));
    if (plan.subclass_markers) {
        if (!plan.layer_table_handle.empty()) r.Group(330, plan.layer_table_handle);
        r.Group(100, "AcDbSymbolTableRecord");
        r.Group(100, "AcDbLayerTableRecord");
    }
    r.Group(2, name);
    r.Group(70, "0");
    r.Group(62, std::to_string(kNewLayerColour));
    r.Group(6, plan.continuous);
    if (!plan.plot_style.empty()) r.Group(390, plan.plot_style);
    return std::move(r.text());
}

// The LINE records of the segments: the groups between their handles and numbers are the same
// for every line, and are laid out once.
std::string LineEntities(const WritePlan& plan, std::span<const LineSegment> segments,
                         std::string_view layer, uint64_t& handle) {
    const auto laid_out = [&plan](auto&& groups) {
        Records r(plan);
        groups(r);
        return std::move(r.text());
    };
    const std::string start = laid_out([&](Records& r) {
        r.Group(0, "LINE");
        if (plan.handles) r.Code(5);
    });
    const std::string to_x1 = laid_out([&](Records& r) {
        if (plan.subclass_markers) {
            if (!plan.model_space.empty()) r.Group(330, plan.model_space);
            r.Group(100, "AcDbEntity");
        }
        r.Group(8, layer);
        if (plan.subclass_markers) r.Group(100, "AcDbLine");
        r.Code(10);
    });
    const std::string to_y1 = laid_out([](Records& r) { r.Code(20); });
    const std::string to_x2 = laid_out([](Records& r) {
        r.Group(30, "0.0");
        r.Code(11);
    });
    const std::string to_y2 = laid_out([](Records& r) { r.Code(21); });
    const std::string end = laid_out([](Records& r) { r.Group(31, "0.0"); });
    const std::size_t fixed =
        start.size() + to_x1.size() + to_y1.size() + to_x2.size() + to_y2.size() + end.size();
    const std::string_view br = plan.line_break;
    std::string text;
    text.reserve(segments.size() * (fixed + 5 * (kRealTextMax + br.size())));
    for (const LineSegment& s : segments) {
        text += start;
        if (plan.handles) {
            AppendValue(text, br, [&handle](char* out) { return WriteHandleText(out, handle++); });
        }
        text += to_x1;
        AppendValue(text, br, [&s](char* out) { return WriteRealText(out, s.x1); });
        text += to_y1;
        AppendValue(text, br, [&s](char* out) { return WriteRealText(out, s.y1); });
        text += to_x2;
        AppendValue(text, br, [&s](char* out) { return WriteRealText(out, s.x2); });
        text += to_y2;
        AppendValue(text, br, [&s](char* out) { return WriteRealText(out, s.y2); });
        text += end;
    }
    return text;
}

// A change of the input: `erase` bytes at `at` replaced by `insert`.
struct Edit {
    std::size_t at;
    std::size_t erase;
    std::string insert;
};

// Applies the edits (sorted, apart) to `file` in place. The stretches of the old text between
// them move to their new places, those moving right from the last and those moving left from
// the first, so that none is overwritten before it has moved; then the inserts go in.
void Apply(std::string& file, const std::vector<Edit>& edits) {
    struct Stretch {
        std::size_t from, length;
        std::ptrdiff_t shift;
    };
    std::vector<Stretch> stretches;
    std::size_t from = 0;
    std::ptrdiff_t shift = 0;
    for (const Edit& e : edits) {
        stretches.push_back({from, e.at - from, shift});
        from = e.at + e.erase;
        shift +=
            static_cast<std::ptrdiff_t>(e.insert.size()) - static_cast<std::ptrdiff_t>(e.erase);
    }
    stretches.push_back({from, file.size() - from, shift});
    const std::size_t old_size = file.size();
    if (shift > 0) file.resize(old_size + static_cast<std::size_t>(shift));
    const auto move = [&file](const Stretch& s) {
        std::memmove(file.data() + s.from + s.shift, file.data() + s.from, s.length);
    };
    for (auto s = stretches.rbegin(); s != stretches.rend(); ++s) {
        if (s->shift > 0) move(*s);
    }
    for (const Stretch& s : stretches) {
        if (s.shift < 0) move(s);
    }
    for (std::size_t k = 0; k < edits.size(); ++k) {
        // Where the stretch before the edit now ends.
        const auto at = static_cast<std::ptrdiff_t>(edits[k].at) + stretches[k].shift;
        std::memcpy(file.data() + at, edits[k].insert.data(), edits[k].insert.size());
    }
    if (shift < 0) file.resize(old_size - static_cast<std::size_t>(-shift));
}

}  // namespace

void AddSegments(std::string& file, const Drawing& drawing, std::span<const LineSegment> segments,
                 std::string_view layer) {
    const WritePlan& plan = drawing.plan;
    if (segments.empty() || plan.entities_end == WritePlan::kNowhere) return;
    const std::string name = EncodeName(layer, plan.coding);
    uint64_t handle = plan.first_free_handle;
    std::vector<Edit> edits;
    if (plan.layer_table_end != WritePlan::kNowhere && !HasLayer(drawing, layer)) {
        edits.push_back({plan.layer_table_end, 0, LayerEntry(plan, name, handle)});
    }
    edits.push_back({plan.entities_end, 0, LineEntities(plan, segments, name, handle)});
    if (plan.handles && plan.handseed_value != WritePlan::kNowhere) {
        edits.push_back({plan.handseed_value, plan.handseed_length, HandleText(handle)});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    Apply(file, edits);
}

std::string WithSegments(std::string_view input, const Drawing& drawing,
                         std::span<const LineSegment> segments, std::string_view layer) {
    std::string file(input);
    AddSegments(file, drawing, segments, layer);
    return file;
}

bool IsLayerName(std::string_view name, std::string* error) {
    const auto refuse = [error](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    constexpr std::size_t kLongest = 255;
    constexpr std::string_view kForbidden = "<>/\\\":;?*|=`";
    if (name.empty()) {
        return refuse("a layer name cannot be empty");
    }
    if (name.size() > kLongest) {
        return refuse("a layer name has at most 255 bytes");
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) {
            return refuse(
                "a layer name cannot hold control characters or any of < > / \\ \" : ; ? * | = `");
        }
    }
    return true;
}

}  // namespace g513::dxf
