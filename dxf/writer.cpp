// The records the writer adds, laid out as the file lays out its own.
#include "dxf/writer.h"

#include <algorithm>
#include <cstdio>

#include "dxf/groups.h"

namespace g513::dxf {

namespace {

// The records added, in the file's layout: its line breaks, and its group codes right-aligned
// in three columns where its own are.
class Records {
  public:
    explicit Records(const WritePlan& plan) : plan_(plan) {}

    void Group(int code, std::string_view value) {
        const std::string digits = std::to_string(code);
        if (plan_.padded_codes && digits.size() < 3) text_.append(3 - digits.size(), ' ');
        text_ += digits;
        text_ += plan_.line_break;
        text_ += value;
        text_ += plan_.line_break;
    }
    void Real(int code, double value) { Group(code, RealText(value)); }

    std::string& text() { return text_; }

  private:
    const WritePlan& plan_;
    std::string text_;
};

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

std::string LineEntities(const WritePlan& plan, std::span<const LineSegment> segments,
                         std::string_view layer, uint64_t& handle) {
    Records r(plan);
    for (const LineSegment& s : segments) {
        r.Group(0, "LINE");
        if (plan.handles) r.Group(5, HandleText(handle++));
        if (plan.subclass_markers) {
            if (!plan.model_space.empty()) r.Group(330, plan.model_space);
            r.Group(100, "AcDbEntity");
        }
        r.Group(8, layer);
        if (plan.subclass_markers) r.Group(100, "AcDbLine");
        r.Real(10, s.x1);
        r.Real(20, s.y1);
        r.Real(30, 0);
        r.Real(11, s.x2);
        r.Real(21, s.y2);
        r.Real(31, 0);
    }
    return std::move(r.text());
}

// A change of the input: `erase` bytes at `at` replaced by `insert`.
struct Edit {
    std::size_t at;
    std::size_t erase;
    std::string insert;
};

}  // namespace

std::string WithSegments(std::string_view input, const Drawing& drawing,
                         std::span<const LineSegment> segments, std::string_view layer) {
    const WritePlan& plan = drawing.plan;
    if (segments.empty() || plan.entities_end == WritePlan::kNowhere) return std::string(input);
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
    std::size_t size = input.size();
    for (const Edit& e : edits) size += e.insert.size() - e.erase;
    std::string out;
    out.reserve(size);
    std::size_t done = 0;
    for (const Edit& e : edits) {
        out.append(input.substr(done, e.at - done));
        out += e.insert;
        done = e.at + e.erase;
    }
    out.append(input.substr(done));
    return out;
}

bool IsLayerName(std::string_view name, std::string& why) {
    constexpr std::size_t kLongest = 255;
    constexpr std::string_view kForbidden = "<>/\\\":;?*|=`";
    if (name.empty()) {
        why = "a layer name cannot be empty";
        return false;
    }
    if (name.size() > kLongest) {
        why = "a layer name has at most 255 bytes";
        return false;
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) {
            why = "a layer name cannot hold control characters or any of < > / \\ \" : ; ? * | = `";
            return false;
        }
    }
    return true;
}

}  // namespace g513::dxf
