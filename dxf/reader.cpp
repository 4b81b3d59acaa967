// SPDX-License-Identifier: MIT
// The sections of a DXF file: the header's variables, the tables of layers, line types and
// block records, the blocks, and the entities of the model space, placed as they are read.
#include "dxf/reader.h"

#include <algorithm>
#include <new>

#include "dxf/blocks.h"
#include "dxf/cursor.h"
#include "dxf/entity_reader.h"
#include "dxf/placer.h"

namespace g513::dxf {

namespace {

// Skipped by starting the cursor behind it; the text itself is not shortened, so offsets still
// count from the file's first byte.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr int kFirstVersionWithHandles = 1012;  // R13
// How often the progress hears of the reading.
constexpr std::size_t kProgressStep = std::size_t{1} << 20;
// A layer's flag (group 70) that freezes it; a negative colour (group 62) turns it off.
constexpr int64_t kFrozen = 1;
// A block's flag (group 70): an external reference.
constexpr int64_t kExternal = 4;

// Reads the file in one forward pass, each section's method taking up the cursor where the one
// before left it. The order of the file matters: the header sets the coding that names are read
// with, the tables define layers, and the blocks must be stored before an insert in the entities
// can use them, because Place is called as each entity is read. What only makes sense once the
// whole file is known waits for Finish. Views such as handseed_ and code_page_ point into the
// text, which must outlive the reader.
class Reader {
  public:
    Reader(std::string_view text, const ReadOptions& options, Drawing& drawing)
        : text_(text),
          options_(options),
          drawing_(drawing),
          cursor_(text, text.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0),
          layers_(options.layers),
          placer_(layers_, kinds_, blocks_, drawing.elements, tally_, options.most_elements) {}

    // The first Advance loads the first group; from then on every branch either moves the cursor
    // or ends the loop. Groups that belong to no section are passed over one at a time.
    void Run() {
        bool eof = false;
        cursor_.Advance();
        while (!cursor_.at_end()) {
            if (cursor_.At("SECTION")) {
                Section();
            } else if (cursor_.At("EOF")) {
                // Whatever follows the EOF record is not read.
                eof = true;
                break;
            } else if (cursor_.code() == 9) {
                // Header variables after the header's ENDSEC, as some writers put them.
                HeaderVariables();
            } else {
                cursor_.Advance();
            }
        }
        if (!eof) {
            throw DxfError(cursor_.groups().last_line(),
                           "the file ends without its EOF record: it is cut short");
        }
        // Reached only after an EOF record, so a file that is cut short never gets a finished
        // plan.
        Finish();
    }

  private:
    // SECTION and EOF count as an end too, so that a missing ENDSEC stops the loops at the next
    // section instead of swallowing it. Callers must then check which record they stopped at.
    bool AtSectionEnd() const {
        return cursor_.at_end() || cursor_.At("ENDSEC") || cursor_.At("SECTION") ||
               cursor_.At("EOF");
    }

    // The groups of the record at the cursor, up to the next "0" group.
    template <class Take>
    void Fields(Take&& take) {
        // Advances before testing, which steps over the record's own "0" group; the cursor is left
        // on the "0" group of the next record or at the end of the text. Progress is not reported
        // from here.
        while (cursor_.Advance() && cursor_.code() != 0) {
            take(cursor_.code(), cursor_.value());
        }
    }

    // Tells apart two causes: the text ran out, blamed on the last line, or another record came
    // where the end was due, blamed on that record's line.
    [[noreturn]] void ThrowUnfinished(const std::string& what, std::size_t begun,
                                      std::string_view end_name) const {
        if (cursor_.at_end()) {
            throw DxfError(cursor_.groups().last_line(),
                           "the file ends inside " + what + " that begins at line " +
                               std::to_string(begun) + ": it is cut short");
        }
        throw DxfError(cursor_.line(), what + " that begins at line " + std::to_string(begun) +
                                           " has no " + std::string(end_name));
    }

    // Expects the cursor on the SECTION record and leaves it behind ENDSEC. A section of another
    // name matches no branch and is skipped by the loop that also passes over what a section's
    // method left unread.
    void Section() {
        const std::size_t begun = cursor_.line();
        if (!cursor_.Advance() || cursor_.code() != 2) {
            if (cursor_.at_end()) ThrowUnfinished("a section", begun, "ENDSEC");
            throw DxfError(cursor_.line(), "the section that begins at line " +
                                               std::to_string(begun) + " has no name");
        }
        const std::string name(Trimmed(cursor_.value()));
        cursor_.Advance();
        if (name == "HEADER") {
            // $HANDSEED carries its value under group code 5, as objects carry their handles, but
            // it is no object's handle; counting is off so that it does not raise the largest
            // handle.
            cursor_.count_handles = false;
            HeaderVariables();
            cursor_.count_handles = true;
        } else if (name == "TABLES") {
            Tables();
        } else if (name == "BLOCKS") {
            BlocksSection();
        } else if (name == "ENTITIES") {
            Entities();
        }
        while (!AtSectionEnd()) Advance();
        // The loop above may also have stopped at SECTION, EOF or the end of the text, and each of
        // these means the section was never closed.
        if (!cursor_.At("ENDSEC")) ThrowUnfinished("the " + name + " section", begun, "ENDSEC");
        cursor_.Advance();
    }

    void Advance() {
        cursor_.Advance();
        // The next report is set from where the cursor is now, not from the last mark, so a long
        // record gives one call and not several.
        if (options_.progress && cursor_.groups().end() >= next_report_) {
            options_.progress(cursor_.groups().end(), text_.size());
            next_report_ = cursor_.groups().end() + kProgressStep;
        }
    }

    // ---- Header

    void HeaderVariables() {
        // Also called by Run for variables outside the header section, where it stops at the next
        // SECTION or EOF.
        while (!AtSectionEnd()) {
            if (cursor_.code() != 9) {
                Advance();
                continue;
            }
            const std::string_view name = Trimmed(cursor_.value());
            // A variable can have several value groups. The loop leaves the cursor on the next "9"
            // group, which the outer loop then reads as a name, or on a "0" group.
            while (cursor_.Advance() && cursor_.code() != 9 && cursor_.code() != 0) {
                HeaderValue(name, cursor_.code(), cursor_.value());
            }
        }
        // Set after the loop because the coding depends on both $ACADVER and $DWGCODEPAGE, which
        // may come in either order.
        layers_.SetCoding(CodingOf(drawing_.version, code_page_));
    }

    void HeaderValue(std::string_view name, int code, std::string_view value) {
        if (name == "$ACADVER" && code == 1) drawing_.version = Trimmed(value);
        if (name == "$DWGCODEPAGE" && code == 3) code_page_ = Trimmed(value);
        if (name == "$INSUNITS" && code == 70) {
            const int64_t units = IntegerValue(value, cursor_.line());
            // A value out of range becomes -1, the same as a missing one, and the check comes
            // before the cast so that a huge number cannot be narrowed into a valid unit. A 4 is
            // kept as 4; 70000 gives -1.
            drawing_.insunits = units >= 0 && units <= 1000 ? static_cast<int>(units) : -1;
        }
        if (name == "$HANDLING" && code == 70) {
            handling_ = IntegerValue(value, cursor_.line()) != 0;
        }
        if (name == "$HANDSEED" && code == 5) {
            // Offset and length cover the value untrimmed, since the writer replaces exactly these
            // bytes. The text is only kept here: whether the handle must be valid depends on the
            // version and $HANDLING, which may still follow, so Finish parses it.
            WritePlan& plan = drawing_.plan;
            plan.handseed_value = cursor_.groups().value_start();
            plan.handseed_length = value.size();
            handseed_ = value;
            handseed_line_ = cursor_.line();
        }
    }

    // ---- Tables

    void Tables() {
        while (!AtSectionEnd()) {
            if (cursor_.At("TABLE")) {
                Table();
            } else {
                Advance();
            }
        }
    }

    void Table() {
        const std::size_t begun = cursor_.line();
        std::string name, handle;
        Fields([&](int code, std::string_view value) {
            if (code == 2) name = Trimmed(value);
            if (code == 5) handle = Trimmed(value);
        });
        // Any record before ENDTAB is taken as an entry, whatever its type; TableEntry goes by the
        // table's name.
        while (!cursor_.At("ENDTAB") && !AtSectionEnd()) {
            if (cursor_.code() == 0) {
                TableEntry(name);
            } else {
                Advance();
            }
        }
        if (!cursor_.At("ENDTAB")) ThrowUnfinished("the " + name + " table", begun, "ENDTAB");
        WritePlan& plan = drawing_.plan;
        // Only the first LAYER table counts. The offset must be taken while the cursor is still on
        // ENDTAB, before the call below moves past it.
        if (name == "LAYER" && plan.layer_table_end == WritePlan::kNowhere) {
            plan.layer_table_end = cursor_.groups().code_start();
            plan.layer_table_handle = handle;
        }
        Fields([](int, std::string_view) {});
    }

    // Gathers all groups first and judges afterwards, because they may come in any order; when a
    // code is repeated the last one wins.
    void TableEntry(std::string_view table) {
        std::string_view name, handle, plot_style;
        int64_t flags = 0, colour = 0;
        Fields([&](int code, std::string_view value) {
            if (code == 2) name = value;
            if (code == 5) handle = Trimmed(value);
            if (code == 390) plot_style = Trimmed(value);
            if (code == 70) flags = IntegerValue(value, cursor_.line());
            if (code == 62) colour = IntegerValue(value, cursor_.line());
        });
        if (table == "LAYER") {
            // A colour of -7 turns the layer off, and flags of 5 freeze it, since 5 & 1 is 1.
            layers_.Define(name, colour < 0, (flags & kFrozen) != 0);
            if (Trimmed(name) == "0") drawing_.plan.plot_style = plot_style;
        } else if (table == "LTYPE" && NameKey(name) == "continuous") {
            // Compared by key but kept as spelled, since the writer's new layer entry names the
            // line type this way.
            drawing_.plan.continuous = name;
        } else if (table == "BLOCK_RECORD" && NameKey(name) == "*model_space") {
            drawing_.plan.model_space = handle;
        }
    }

    // ---- Blocks

    void BlocksSection() {
        while (!AtSectionEnd()) {
            if (cursor_.At("BLOCK")) {
                Block();
            } else {
                Advance();
            }
        }
    }

    void Block() {
        const std::size_t begun = cursor_.line();
        std::string_view name;
        double base_x = 0, base_y = 0;
        int64_t flags = 0;
        Fields([&](int code, std::string_view value) {
            if (code == 2) name = value;
            if (code == 10) base_x = RealValue(value, cursor_.line());
            if (code == 20) base_y = RealValue(value, cursor_.line());
            if (code == 70) flags = IntegerValue(value, cursor_.line());
        });
        // The block's own groups are all read by now, so its base point is known before the first
        // entity is added. Flags of 6 mark it external, since 6 & 4 is not zero.
        blocks_.Begin(name, layers_.coding(), base_x, base_y, (flags & kExternal) != 0);
        // Stops at another BLOCK as well, so that a missing ENDBLK is reported instead of merging
        // two blocks.
        while (!cursor_.At("ENDBLK") && !cursor_.At("BLOCK") && !AtSectionEnd()) {
            if (cursor_.code() != 0) {
                Advance();
                continue;
            }
            // The vertices go straight into the blocks' own store, as they are needed again when
            // an insert is expanded; the model space uses a scratch vector instead.
            ReadEntity(cursor_, layers_, kinds_, entity_, blocks_.vertices());
            if (entity_.shape != Shape::none) blocks_.Add(entity_);
        }
        if (!cursor_.At("ENDBLK")) {
            ThrowUnfinished("the block \"" + DecodeName(name, layers_.coding()) + "\"", begun,
                            "ENDBLK");
        }
        blocks_.End();
        Fields([](int, std::string_view) {});
    }

    // ---- Entities

    void Entities() {
        while (!AtSectionEnd()) {
            if (cursor_.code() != 0) {
                Advance();
                continue;
            }
            // Emptied for each entity so that Place sees only this one's vertices; the vector's
            // memory is reused.
            vertices_.clear();
            ReadEntity(cursor_, layers_, kinds_, entity_, vertices_);
            placer_.Place(entity_, vertices_);
            // ReadEntity moves the cursor itself, without this class's Advance, so progress has to
            // be checked here too.
            if (options_.progress && cursor_.groups().end() >= next_report_) {
                options_.progress(cursor_.groups().end(), text_.size());
                next_report_ = cursor_.groups().end() + kProgressStep;
            }
        }
        WritePlan& plan = drawing_.plan;
        // The first ENTITIES section to close fixes where new lines go; later ones are still read
        // and placed.
        if (cursor_.At("ENDSEC") && plan.entities_end == WritePlan::kNowhere) {
            plan.entities_end = cursor_.groups().code_start();
            // Judged by the "0" code of this ENDSEC alone: "  0" means padded, "0" does not.
            plan.padded_codes = text_.substr(plan.entities_end).starts_with(' ');
        }
    }

    // ---- What the writer and the command need

    void Finish() {
        WritePlan& plan = drawing_.plan;
        plan.coding = layers_.coding();
        const int version = VersionNumber(drawing_.version);
        plan.subclass_markers = version >= kFirstVersionWithHandles;
        plan.handles = plan.subclass_markers || handling_;
        if (plan.continuous.empty()) plan.continuous = "CONTINUOUS";
        // The file's first line break decides for all added records. In "0\r\nSECTION" the line
        // feed is at 2 and a carriage return at 1, giving "\r\n"; the test lf > 0 keeps the index
        // from wrapping.
        const std::size_t lf = text_.find('\n');
        plan.line_break =
            lf != std::string_view::npos && lf > 0 && text_[lf - 1] == '\r' ? "\r\n" : "\n";
        if (plan.handles) {
            uint64_t seed = 0;
            // Without a $HANDSEED the seed stays 0 and the largest handle alone decides.
            if (plan.handseed_value != WritePlan::kNowhere && !ReadHandle(handseed_, seed)) {
                throw DxfError(handseed_line_, "the handle seed $HANDSEED \"" +
                                                   std::string(handseed_.substr(0, 40)) +
                                                   "\" is not a hexadecimal handle");
            }
            // Adding 1 below would wrap to 0 and hand out handles already in use.
            if (cursor_.largest_handle == UINT64_MAX) {
                throw DxfError(0, "the file's handles leave no handle free");
            }
            // The seed itself counts as free, but is not relied on when it lags behind: seed 50
            // and largest handle 7F, both hexadecimal, give 80.
            plan.first_free_handle = std::max(seed, cursor_.largest_handle + 1);
        }
        // The index in the tally is the kind's index in Kinds; kinds with a count of zero are not
        // listed.
        for (uint32_t k = 0; k < tally_.kinds.size(); ++k) {
            if (tally_.kinds[k] != 0) {
                drawing_.not_considered.emplace_back(kinds_.Name(k), tally_.kinds[k]);
            }
        }
        drawing_.hidden = tally_.hidden;
        drawing_.outside_layers = tally_.outside;
        drawing_.out_of_plane = tally_.out_of_plane;
        drawing_.layers = layers_.all();
    }

    std::string_view text_;
    const ReadOptions& options_;
    Drawing& drawing_;
    Cursor cursor_;
    Layers layers_;
    Kinds kinds_;
    Blocks blocks_;
    Tally tally_;
    // Must stay declared after the layers, kinds, blocks and tally: members are built in this
    // order, and the placer is given references to them.
    Placer placer_;
    Entity entity_;
    std::vector<Vertex> vertices_;
    std::string_view code_page_;
    std::string_view handseed_;
    std::size_t handseed_line_ = 0;
    bool handling_ = false;
    std::size_t next_report_ = 0;
};

}  // namespace

// Only DxfError becomes a failure; other exceptions, such as std::bad_alloc, pass through to the
// caller.
bool ReadDxf(std::string_view bytes, const ReadOptions& options, Drawing& drawing,
             ReadFailure& failure) {
    try {
        Reader(bytes, options, drawing).Run();
        return true;
    } catch (const DxfError& error) {
        failure.line = error.line();
        failure.message = error.what();
        return false;
    }
}

std::string_view UnitName(int insunits) {
    // The position in the table is the unit's value, so the order must not change: 0 is
    // "unitless", 4 "millimeters", 24 "US survey miles".
    static constexpr std::string_view kNames[] = {"unitless",
                                                  "inches",
                                                  "feet",
                                                  "miles",
                                                  "millimeters",
                                                  "centimeters",
                                                  "meters",
                                                  "kilometers",
                                                  "microinches",
                                                  "mils",
                                                  "yards",
                                                  "angstroms",
                                                  "nanometers",
                                                  "microns",
                                                  "decimeters",
                                                  "decameters",
                                                  "hectometers",
                                                  "gigameters",
                                                  "astronomical units",
                                                  "light years",
                                                  "parsecs",
                                                  "US survey feet",
                                                  "US survey inches",
                                                  "US survey yards",
                                                  "US survey miles"};
    // Covers the -1 that stands for no unit, and values the reader lets through but the table
    // lacks, such as 25.
    if (insunits < 0 || insunits >= static_cast<int>(std::size(kNames))) return "";
    return kNames[static_cast<std::size_t>(insunits)];
}

}  // namespace g513::dxf
