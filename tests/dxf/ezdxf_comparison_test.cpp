// SPDX-License-Identifier: MIT
// The reader against an independent one: ezdxf (Debian python3-ezdxf) reads every DXF fixture,
// and tests/dxf/ezdxf_elements.py applies gapfill's rules to what it read. Both must give the
// same lines, circles and arcs, in the same order, at the same places: the arcs compared by
// their centres, radii and flatness and by their start, middle and end points (or, closed, by
// the direction of the major axis), so that the two ways of writing one arc agree. Without
// ezdxf the comparison is skipped with a message. G513_DXF_SWEEP=FOLDER compares every DXF
// file under FOLDER as well (the 1,300 drawings of librecad-data, say).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/dxf_fixtures.h"
#include "dxf/ezdxf_tool.h"
#include "geometry/plane.h"
#include "support/files.h"

namespace g513 {
namespace {

namespace fs = std::filesystem;

// Checks the DXF reader against ezdxf by turning both results into lists of Elements, a kind
// letter with its numbers, and comparing them kind by kind. The test class first looks for a
// Python with ezdxf; CompareAll then runs the script for a batch of files, reads each with our
// reader and passes both lists to Compare. An arc holds its centre, radius, flatness and a closed
// flag, then one axis direction or three points. Difference finds these by position, so the script
// and OurElements must keep the same order.
struct Element {
    char kind;
    std::vector<double> values;
};

using Elements = std::vector<Element>;

// The elements ezdxf gives for each file.
std::map<std::string, Elements> EzdxfElements(const std::string& python,
                                              const std::vector<fs::path>& files,
                                              const std::string& layers = "") {
    std::vector<std::string> arguments;
    if (!layers.empty()) arguments.insert(arguments.end(), {"--layers", layers});
    for (const fs::path& file : files) arguments.push_back(file.string());
    const std::string output = testing::RunEzdxfScript(python, "ezdxf_elements.py", arguments);
    std::map<std::string, Elements> result;
    std::istringstream lines(output);
    // Points into the map, whose entries stay in place when others are added.
    Elements* current = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("file ")) {
            // The name must be the very text passed as the argument, as callers look it up by
            // file.string(). A file without elements still gets an entry here, which tells it from
            // one the script did not report.
            current = &result[line.substr(5)];
            continue;
        }
        if (current == nullptr || line.empty()) continue;
        std::istringstream fields(line);
        // Only the first letter of the line's first word is kept as the kind.
        Element e{line[0], {}};
        std::string word;
        fields >> word;
        // Reading stops at the first word that is not a number, so any text after the numbers is
        // ignored.
        for (double v; fields >> v;) e.values.push_back(v);
        current->push_back(e);
    }
    return result;
}

// Our elements in the same terms.
Elements OurElements(const dxf::Drawing& d) {
    Elements out;
    for (const TEntLine& l : d.elements.lines) out.push_back({'L', {l.x1, l.y1, l.x2, l.y2}});
    for (const TEntCircle& c : d.elements.circles) out.push_back({'C', {c.cx, c.cy, c.cr}});
    for (const TEntArc& a : d.elements.arcs) {
        Element e{'A', {a.cx, a.cy, a.cr, a.he}};
        // Equal start and end angles mean a closed arc. Where it starts says nothing about its
        // shape, so the direction of its axis is compared in place of points.
        if (SameReal(NormalizeDeg(a.sa), NormalizeDeg(a.ea))) {
            e.values.push_back(1);
            // An axis has no front or back, so its direction is brought into 0 to 180: -30 becomes
            // 150, and 210 becomes 30.
            e.values.push_back(std::fmod(std::fmod(a.ka, 180) + 180, 180));
        } else {
            e.values.push_back(0);
            // Going by the span keeps the middle point on the arc when it crosses 0: from 350 to
            // 10 the span is 20 and the middle lies at 360, where the mean of the two angles would
            // give 180, on the far side.
            const double span = NormalizeDeg(a.ea - a.sa);
            for (const double phi : {a.sa, a.sa + span / 2, a.sa + span}) {
                double x = 0, y = 0;
                ArcPointAt(a.cx, a.cy, a.cr, a.he, a.ka, phi, x, y);
                e.values.push_back(x);
                e.values.push_back(y);
            }
        }
        out.push_back(e);
    }
    return out;
}

// The order within a kind is kept, so elements can be paired by index; how lines, circles and arcs
// were mixed in the drawing is not compared.
Elements OfKind(const Elements& all, char kind) {
    Elements some;
    std::copy_if(all.begin(), all.end(), std::back_inserter(some),
                 [kind](const Element& e) { return e.kind == kind; });
    return some;
}

bool Near(double a, double b) {
    // The tolerance is 1e-9 for numbers up to 1 and grows with them beyond that: at 20000 it is
    // 0.00002. A NaN is near nothing, so it shows up as a difference.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// An empty text when the two agree, else what differs first.
std::string Difference(const Element& ours, const Element& theirs) {
    std::ostringstream why;
    why.precision(17);
    // A closed arc has 6 values and an open one 11, so the sizes differ when the two readers
    // disagree on that. Past this check one index serves both lists.
    if (ours.values.size() != theirs.values.size()) {
        why << "different forms";
    } else {
        // With a flatness of 1 the arc is a circle and has no major axis to compare.
        const bool closed_ellipse =
            ours.kind == 'A' && ours.values[4] == 1 && ours.values[3] < 1 - 1e-9;
        for (std::size_t k = 0; k < ours.values.size(); ++k) {
            const double a = ours.values[k], b = theirs.values[k];
            if (closed_ellipse && k == 5) {
                const double d = std::fabs(a - b);
                // Directions meet again at 180, so 179.99999999 and 0.00000001 are 0.00000002
                // apart and agree.
                if (std::min(d, 180 - d) > 1e-7) why << "major axes differ";
                continue;
            }
            // For a closed circle the direction in slot 5 means nothing, so it may differ.
            if (ours.kind == 'A' && ours.values[4] == 1 && k == 5) continue;
            if (!Near(a, b)) {
                why << "value " << k << ": " << a << " here, " << b << " by ezdxf";
                break;
            }
        }
    }
    if (why.str().empty()) return "";
    std::ostringstream all;
    all.precision(17);
    all << why.str() << "\n  here:";
    for (const double v : ours.values) all << " " << v;
    all << "\n  ezdxf:";
    for (const double v : theirs.values) all << " " << v;
    return all.str();
}

void Compare(const fs::path& file, const Elements& ours, const Elements& theirs) {
    for (const char kind : {'L', 'C', 'A'}) {
        const Elements a = OfKind(ours, kind), b = OfKind(theirs, kind);
        // An unequal count does not stop the comparison: the elements both lists have are still
        // paired, which shows where they part.
        EXPECT_EQ(a.size(), b.size()) << file << ": elements of kind " << kind;
        for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
            const std::string difference = Difference(a[k], b[k]);
            if (!difference.empty()) {
                ADD_FAILURE() << file << ": " << kind << " " << k << ": " << difference;
                // One missing element shifts all those after it, so only the first difference of a
                // kind is reported.
                break;
            }
        }
    }
}

class EzdxfComparison : public ::testing::Test {
  protected:
    void SetUp() override {
        python_ = testing::PythonWithEzdxf();
        if (python_.empty()) {
            // A skip in SetUp keeps the test body from running, so the tests can count on python_
            // being set.
            GTEST_SKIP() << "ezdxf is not installed (Debian python3-ezdxf): the DXF reader is "
                            "not compared with an independent one";
        }
    }

    void CompareAll(const std::vector<fs::path>& files) {
        // One run of the script reads the whole batch, which saves starting Python for each file.
        const std::map<std::string, Elements> theirs = EzdxfElements(python_, files);
        for (const fs::path& file : files) {
            const auto found = theirs.find(file.string());
            // The assertion leaves CompareAll only: the rest of this batch is dropped, but the
            // sweep goes on with its next one.
            ASSERT_NE(found, theirs.end()) << file << " was not read by ezdxf";
            dxf::Drawing drawing;
            dxf::ReadFailure failure;
            const bool read = dxf::ReadDxf(testing::ReadBytes(file), {}, drawing, failure);
            if (!found->second.empty() && found->second.front().kind == 'u') {
                // ezdxf cannot read it: ours must then refuse it too, or read it alone.
                continue;
            }
            ASSERT_TRUE(read) << file << ": line " << failure.line << ": " << failure.message;
            Compare(file, OurElements(drawing), found->second);
        }
    }

    std::string python_;
};

TEST_F(EzdxfComparison, EveryFixtureGivesTheSameElements) {
    const std::vector<fs::path> files = testing::ReadableDxfFixtures();
    // Too short a list would let the test pass with little or nothing compared.
    ASSERT_GE(files.size(), 20u);
    CompareAll(files);
}

TEST_F(EzdxfComparison, LayersLimitTheElementsAlike) {
    const fs::path file = testing::DxfFixture("layer_names_code_page.dxf");
    const std::string layers = "\xE5\xA3\x81,\xE5\xBA\xA7";  // 壁 and 座
    // The script takes the layers as one text with commas, our reader as a list; both must name
    // the same two.
    const Elements theirs = EzdxfElements(python_, {file}, layers)[file.string()];
    dxf::ReadOptions options;
    options.layers = {"\xE5\xA3\x81", "\xE5\xBA\xA7"};
    const dxf::Drawing drawing = testing::ReadDrawing(testing::ReadBytes(file), options);
    // The fixed count keeps the comparison from passing on two empty lists.
    EXPECT_EQ(drawing.elements.lines.size(), 3u);
    Compare(file, OurElements(drawing), theirs);
}

TEST_F(EzdxfComparison, EveryDrawingOfTheSweepFolder) {
    const char* folder = std::getenv("G513_DXF_SWEEP");
    if (folder == nullptr) GTEST_SKIP() << "G513_DXF_SWEEP names no folder to sweep";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".dxf") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    // Each batch becomes one command line, so its size bounds the length of the command; 250 files
    // go as 100, 100 and 50.
    for (std::size_t first = 0; first < files.size(); first += 100) {
        CompareAll(
            {files.begin() + static_cast<std::ptrdiff_t>(first),
             files.begin() + static_cast<std::ptrdiff_t>(std::min(first + 100, files.size()))});
    }
}

}  // namespace
}  // namespace g513
