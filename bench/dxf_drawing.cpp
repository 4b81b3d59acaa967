// SPDX-License-Identifier: MIT
// Seeded DXF drawings; see dxf_drawing.h.
#include "bench/dxf_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "bench/seeded_random.h"
#include "dxf/groups.h"

namespace g513::bench {

namespace {

// Builds a complete DXF text in memory from a seed and an entity count. GenerateDxfDrawing makes
// one DxfWriter and runs it; the writer's methods append pairs of group code and value to one
// string, which Run cuts into sections and joins in file order. The sections depend on each other
// through shared state: the tables fix the handles that the block definitions name as owners, and
// one counter hands out handles from the first table to the last entity. The sections must
// therefore be generated in the order tables, blocks, entities, header.
constexpr int kBlocks = 8;
// Lies just below 0x20, where handle_ starts, so no counted handle can equal it.
constexpr const char* kModelSpace = "1F";  // the handle of the model space's block record

// Good for one Run: the handle counter and the random state move on and are not reset.
class DxfWriter {
  public:
    // The side of the square grows with the root of the count, which keeps the density constant:
    // 10,000 entities give 1000 units and 40,000 give 2000. A count below 1 is taken as 1, so the
    // root stays defined and the side positive.
    explicit DxfWriter(const DxfDrawingOptions& o)
        : o_(o),
          random_(o.seed),
          extent_(1000 * std::sqrt(static_cast<double>(std::max<int64_t>(o.entities, 1)) / 10000)) {
    }

    // The header goes first but is written last: its $HANDSEED lies past every handle.
    std::string Run() {
        // Must come before the blocks, because Tables fills block_records_ and Blocks reads it.
        const std::string tables = Captured([this] { Section("TABLES", [this] { Tables(); }); });
        const std::string blocks = Captured([this] { Section("BLOCKS", [this] { Blocks(); }); });
        // Reserves once for the large section, at 260 bytes an entity: 1000 entities reserve
        // 276,384 bytes.
        out_.reserve(static_cast<std::size_t>(o_.entities) * 260 + 16384);
        Section("ENTITIES", [this] {
            for (int64_t k = 0; k < o_.entities; ++k) OneEntity();
        });
        const std::string entities = std::move(out_);
        // A moved-from string has an unspecified value, so it is emptied before the header is
        // appended.
        out_.clear();
        Section("HEADER", [this] {
            Group(9, "$ACADVER");
            Group(1, "AC1015");
            Group(9, "$INSUNITS");
            Group(70, "4");
            Group(9, "$HANDSEED");
            Group(5, dxf::HandleText(handle_));
        });
        out_ += tables;
        out_ += blocks;
        out_ += entities;
        Group(0, "EOF");
        return std::move(out_);
    }

  private:
    // What `write` appends, taken out of the text.
    template <class Write>
    std::string Captured(Write&& write) {
        // Expects out_ to be empty on entry; text already there would become part of the captured
        // section.
        write();
        std::string part = std::move(out_);
        out_.clear();
        return part;
    }

    void Group(int code, const std::string& value) {
        const std::string digits = std::to_string(code);
        // Pads the code to three columns, so 0 becomes two blanks and "0", while 330 gets none.
        // The min keeps the unsigned subtraction from wrapping for a code of four digits.
        out_.append(3 - std::min<std::size_t>(3, digits.size()), ' ');
        out_ += digits;
        out_ += '\n';
        out_ += value;
        out_ += '\n';
    }
    void Real(int code, double value) { Group(code, dxf::RealText(value)); }
    // Takes the next handle and advances the counter. Code that needs the number for a later
    // reference reads handle_ just before this call.
    void Handle() { Group(5, dxf::HandleText(handle_++)); }

    template <class Body>
    void Section(const char* name, Body&& body) {
        Group(0, "SECTION");
        Group(2, name);
        body();
        Group(0, "ENDSEC");
    }

    // The start of an entity owned by `owner`, on `layer`.
    void Entity(const char* kind, const char* subclass, const std::string& owner,
                const char* layer = "0") {
        Group(0, kind);
        Handle();
        Group(330, owner);
        Group(100, "AcDbEntity");
        Group(8, layer);
        Group(100, subclass);
    }

    // The y and z codes follow from the x code: 10 gives 10, 20, 30 and 11 gives 11, 21, 31. z is
    // 0 throughout.
    void Point(int code, double x, double y) {
        Real(code, x);
        Real(code + 10, y);
        Real(code + 20, 0);
    }

    void Tables() {
        // Defines CONTINUOUS, the line type that both layers below refer to by name.
        Table("LTYPE", [this] {
            TableEntry("LTYPE", "AcDbLinetypeTableRecord");
            Group(2, "CONTINUOUS");
            Group(70, "0");
            Group(3, "Solid line");
            Group(72, "65");
            Group(73, "0");
            Real(40, 0);
        });
        Table("LAYER", [this] {
            for (const char* name : {"0", "WALLS"}) {
                TableEntry("LAYER", "AcDbLayerTableRecord");
                Group(2, name);
                Group(70, "0");
                Group(62, "7");
                Group(6, "CONTINUOUS");
            }
        });
        Table("BLOCK_RECORD", [this] {
            TableEntry("BLOCK_RECORD", "AcDbBlockTableRecord", kModelSpace);
            Group(2, "*Model_Space");
            for (int b = 0; b < kBlocks; ++b) {
                // Peeks at the handle that the TableEntry call below will take; no other handle
                // may be drawn between the two.
                block_records_[b] = dxf::HandleText(handle_);
                TableEntry("BLOCK_RECORD", "AcDbBlockTableRecord");
                Group(2, BlockName(b));
            }
        });
    }

    template <class Entries>
    void Table(const char* name, Entries&& entries) {
        Group(0, "TABLE");
        Group(2, name);
        // Remembers the table's own handle before Handle uses it up, since TableEntry writes it as
        // the owner of each entry.
        table_ = dxf::HandleText(handle_);
        Handle();
        Group(330, "0");
        Group(100, "AcDbSymbolTable");
        Group(70, "1");
        entries();
        Group(0, "ENDTAB");
    }

    // A given `handle` is written as it stands and leaves the counter alone; null draws a new one.
    void TableEntry(const char* kind, const char* subclass, const char* handle = nullptr) {
        Group(0, kind);
        if (handle) {
            Group(5, handle);
        } else {
            Handle();
        }
        Group(330, table_);
        Group(100, "AcDbSymbolTableRecord");
        Group(100, subclass);
    }

    static std::string BlockName(int b) { return "PART" + std::to_string(b); }

    // Eight small parts, each a frame of three lines, an arc and a circle, with gaps.
    void Blocks() {
        for (int b = 0; b < kBlocks; ++b) {
            const std::string& owner = block_records_[b];
            Group(0, "BLOCK");
            Handle();
            Group(330, owner);
            Group(100, "AcDbEntity");
            Group(8, "0");
            Group(100, "AcDbBlockBegin");
            Group(2, BlockName(b));
            Group(70, "0");
            Point(10, 0, 0);
            Group(3, BlockName(b));
            // Dividing by 2.0 keeps the halves: part 3 is 5 wide and 4.5 high.
            const double w = 2 + b, h = 3 + b / 2.0;
            Line(owner, 0, 0, w, 0);
            // Starts 0.3 to the right of the first line's end and 0.1 above it, which leaves a
            // small gap at that corner.
            Line(owner, w + 0.3, 0.1, w + 0.3, h);
            Line(owner, w, h, 0.2, h);
            Arc(owner, 0, h / 2, h / 2 - 0.1, 95, 265);
            Circle(owner, w / 2, h / 2, std::min(w, h) / 5);
            Group(0, "ENDBLK");
            Handle();
            Group(330, owner);
            Group(100, "AcDbEntity");
            Group(8, "0");
            Group(100, "AcDbBlockEnd");
        }
    }

    void Line(const std::string& owner, double x1, double y1, double x2, double y2,
              const char* layer = "0") {
        Entity("LINE", "AcDbLine", owner, layer);
        Point(10, x1, y1);
        Point(11, x2, y2);
    }

    void Circle(const std::string& owner, double x, double y, double r) {
        Entity("CIRCLE", "AcDbCircle", owner);
        Point(10, x, y);
        Real(40, r);
    }

    void Arc(const std::string& owner, double x, double y, double r, double sa, double ea) {
        Circle(owner, x, y, r);
        Group(100, "AcDbArc");
        Real(50, sa);
        Real(51, ea);
    }

    // A place in the drawing and a size, as the search benchmarks spread their elements.
    double X() { return random_.Between(0, extent_); }
    double Size() { return random_.Between(0.2, 20); }

    void OneEntity() {
        // One draw out of 100 picks the kind by cumulative limits: 50 lines, 20 polylines and 10
        // inserts, with the two ranges of 10 between them for the round shapes.
        const uint64_t pick = random_.Below(100);
        const double x = X(), y = X();
        if (pick < 50) {
            // The offsets are relative to the first end, so a line may reach up to 20 units
            // outside the square. The parity of `pick` splits the lines evenly between the layers
            // without another draw.
            Line(kModelSpace, x, y, x + random_.Between(-20, 20), y + random_.Between(-20, 20),
                 pick % 2 ? "WALLS" : "0");
        } else if (pick < 60) {
            Arc(kModelSpace, x, y, Size(), random_.Between(0, 360), random_.Between(0, 360));
        } else if (pick < 70) {
            Circle(kModelSpace, x, y, Size());
        } else if (pick < 90) {
            Polyline(x, y);
        } else {
            Insert(x, y);
        }
    }

    // Four vertices a few units apart, some segments bulging, a third of them closed.
    void Polyline(double x, double y) {
        Entity("LWPOLYLINE", "AcDbPolyline", kModelSpace);
        // The vertex count, which has to match the loop below.
        Group(90, "4");
        Group(70, random_.Below(3) == 0 ? "1" : "0");
        Real(43, 0);
        for (int v = 0; v < 4; ++v) {
            Real(10, x);
            Real(20, y);
            // A bulge belongs to the segment that starts at the vertex just written, so it must
            // come before the next vertex.
            if (random_.Below(4) == 0) Real(42, Bulge());
            x += random_.Between(-8, 8);
            y += random_.Between(-8, 8);
        }
    }

    // The bulge of an arc of 20 to 180 degrees, either way round, as drawn arcs are.
    double Bulge() {
        // A bulge is the tangent of a quarter of the arc's angle, hence 5 to 45 degrees here: 20
        // degrees gives about 0.087 and 180 gives 1.
        const double quarter = random_.Between(5, 45) * (std::numbers::pi / 180);
        return (random_.Below(2) ? 1 : -1) * std::tan(quarter);
    }

    // A part, turned, some scaled, a few mirrored.
    void Insert(double x, double y) {
        Entity("INSERT", "AcDbBlockReference", kModelSpace, "WALLS");
        Group(2, BlockName(static_cast<int>(random_.Below(kBlocks))));
        Point(10, x, y);
        // Kinds 0 and 1 write no scale, which DXF reads as 1; kind 2 scales evenly, and kind 3
        // also negates x, which mirrors the part.
        const uint64_t kind = random_.Below(4);
        if (kind >= 2) {
            const double scale = random_.Between(0.5, 2);
            Real(41, kind == 3 ? -scale : scale);
            Real(42, scale);
            Real(43, scale);
        }
        Real(50, random_.Between(0, 360));
    }

    // A reference, so the options must outlive the writer.
    const DxfDrawingOptions& o_;
    Random random_;
    double extent_;
    std::string out_;
    // The next free handle; after the last entity it is the value for $HANDSEED.
    uint64_t handle_ = 0x20;
    std::string table_;
    std::string block_records_[kBlocks];
};

}  // namespace

std::string GenerateDxfDrawing(const DxfDrawingOptions& options) {
    return DxfWriter(options).Run();
}

}  // namespace g513::bench
