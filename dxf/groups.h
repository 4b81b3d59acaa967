// SPDX-License-Identifier: MIT
// The lowest layer of an ASCII DXF file: its groups, each a line holding the group code and a
// line holding the value, with the line numbers and byte positions that messages and the writer
// need; the values read as numbers, integers and handles; and the recognition of a drawing by
// its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace g513::dxf {

// A file that cannot be read as DXF: what is wrong, and the line where it was found (0 when no
// line is to blame). Thrown inside the reader only; ReadDxf turns it into its result.
class DxfError : public std::runtime_error {
  public:
    DxfError(std::size_t line, const std::string& what) : std::runtime_error(what), line_(line) {}
    std::size_t line() const { return line_; }

  private:
    std::size_t line_;
};

// What the first bytes of a file say it is.
enum class FileKind { other, ascii_dxf, binary_dxf, dwg };

// Optional blanks, line breaks or a UTF-8 byte-order mark, any number of comment groups (999),
// then group code 0 and SECTION: an ASCII DXF drawing. The sentinel of binary DXF and the
// version mark of DWG ("AC10" and two digits) are recognised so that they can be refused by
// name. `start` needs only the first few kilobytes of the file.
FileKind KindOfFile(std::string_view start);

// The largest group code the format defines; codes are 0 to this.
inline constexpr int kMaxGroupCode = 1071;

struct Group {
    int code = 0;
    std::string_view value;  // the value line without its line break (CR LF or LF)
};

// The groups of a text, one after the other. Lines end at LF, and a CR before the LF belongs to
// the line break. Throws DxfError for a code line that is not a number or is out of range, and
// for a code line without its value line.
class GroupReader {
  public:
    // Reads from byte `start` of `text`, which must hold whole lines from there on; the line
    // number of that byte is `first_line`.
    explicit GroupReader(std::string_view text, std::size_t start = 0, std::size_t first_line = 1);

    // The next group; false at the end of the text.
    bool Next(Group& group);

    // The line number of the last group's code line.
    std::size_t line() const { return code_line_; }
    // The byte offsets of the last group: where its code line starts, where its value starts,
    // and where the line after its value starts.
    std::size_t code_start() const { return code_start_; }
    std::size_t value_start() const { return value_start_; }
    std::size_t end() const { return pos_; }
    std::size_t size() const { return text_.size(); }
    // The number of the last line read.
    std::size_t last_line() const { return line_ - 1; }

  private:
    std::string_view NextLine();

    std::string_view text_;
    std::size_t pos_;
    std::size_t line_;  // the number of the line at pos_
    std::size_t code_line_ = 0;
    std::size_t code_start_ = 0, value_start_ = 0;
};

// The value without the blanks and tabs around it.
std::string_view Trimmed(std::string_view value);

// The value of a group as a real number: a decimal with an optional sign, fraction and
// exponent, blanks around it allowed. Throws DxfError at `line` for any other text, and for a
// number beyond the range of doubles.
double RealValue(std::string_view value, std::size_t line);

// The value of an integer group. Throws DxfError at `line` for a text that is not an integer
// or one beyond 64 bits.
int64_t IntegerValue(std::string_view value, std::size_t line);

// A handle: 1 to 16 hexadecimal digits. False for any other text.
bool ReadHandle(std::string_view value, uint64_t& handle);

// A handle as the format writes it: upper-case hexadecimal without leading zeros.
std::string HandleText(uint64_t handle);
// The same written at `out`, which has room for 16 characters; returns the end.
char* WriteHandleText(char* out, uint64_t handle);

// A real number as the writer puts it into a file: the shortest text that reads back as the
// same double, always with a decimal point or an exponent ("10.0", "0.30000000000000004",
// "1.0e+21").
std::string RealText(double value);
// The longest text RealText gives, "-2.2250738585072014e-308" with its ".0".
inline constexpr std::size_t kRealTextMax = 26;
// The same written at `out`, which has room for kRealTextMax characters; returns the end.
char* WriteRealText(char* out, double value);

}  // namespace g513::dxf
