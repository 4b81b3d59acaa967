// SPDX-License-Identifier: MIT
// Failing disks: every step of a save made to fail in turn, through the platform's write-fault
// seam, over every kind of target a user can name, and the real failures a user can meet.
// `gapfill` leaves every file exactly as it was (bytes, kind, permissions, owner) and no
// temporary file beside it; only g513's own save of the exchange file removes it afterwards,
// because the host would take a stale file for the answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gapfill_main.h"
#include "exchange/jgdata.h"
#include "gapfill_run.h"
#include "platform/fault_injection.h"
#include "scratch_folder.h"
#include "unprivileged.h"

namespace g513::testing {
namespace {

namespace fs = std::filesystem;
using platform::ScopedWriteFault;
using platform::WriteFault;
using platform::WriteStep;

const std::string kHostFile = "lg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 10 0\r\n10.5 0 20 0\r\n";
const std::string kResponse = "bz\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n10 0 10.5 0\r\n";
const std::string kOlderResponse = "an older response\r\n";

struct StepCase {
    const char* name;
    std::optional<WriteFault> fault;
};

WriteFault At(WriteStep step, std::size_t bytes = 0) {
    WriteFault fault;
    fault.step = step;
    fault.bytes_before_failure = bytes;
    return fault;
}

std::vector<StepCase> EveryStep() {
    return {
        {"creating the temporary file", At(WriteStep::create_temp)},
        {"writing", At(WriteStep::write)},
        {"a full disk part-way", At(WriteStep::write, 9)},
        {"flushing", At(WriteStep::flush)},
        {"closing", At(WriteStep::close)},
        {"renaming", At(WriteStep::rename)},
    };
}

// What a folder holds, entry by entry, as far as a save could change it.
struct Entry {
    mode_t mode = 0;  // kind and permissions
    uid_t owner = 0;
    gid_t group = 0;
    std::string contents;  // of a regular file
    std::string link;      // of a symbolic link
    dev_t device = 0;      // of a device node
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{mode " << std::oct << e.mode << std::dec << ", owner " << e.owner << ":"
              << e.group << ", contents \"" << e.contents << "\", link \"" << e.link << "\"}";
}

using Snapshot = std::map<std::string, Entry>;

Snapshot Snap(const fs::path& folder) {
    Snapshot snapshot;
    for (const auto& item : fs::directory_iterator(folder)) {
        struct stat st {};
        lstat(item.path().c_str(), &st);
        Entry e{st.st_mode, st.st_uid, st.st_gid, {}, {}, 0};
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(item.path(), std::ios::binary);
            e.contents.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (S_ISLNK(st.st_mode)) e.link = fs::read_symlink(item.path()).string();
        if (S_ISCHR(st.st_mode)) e.device = st.st_rdev;
        snapshot[item.path().filename().string()] = e;
    }
    return snapshot;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return S_IFREG | (0666 & ~mask);
}

// The kinds of file a user may name as FILE or --output. Each is made as "target.txt" in its own
// folder; `written` is the entry that receives the response, if any.
enum class Kind {
    regular,
    read_only,
    symbolic_link,
    dangling_link,
    fifo,
    character_device,
    hard_link,
    other_owner
};

struct TargetCase {
    const char* name;
    Kind kind;
};

const TargetCase kTargets[] = {
    {"regular file", Kind::regular},
    {"read-only file", Kind::read_only},
    {"symbolic link", Kind::symbolic_link},
    {"dangling link", Kind::dangling_link},
    {"FIFO", Kind::fifo},
    {"character device", Kind::character_device},
    {"hard link", Kind::hard_link},
    {"file of another owner", Kind::other_owner},
};

constexpr uid_t kNobody = 65534;

class FailingDisk : public ScratchFixture {
  protected:
    void TearDown() override {
        if (fifo_reader_ >= 0) close(fifo_reader_);
        ScratchFixture::TearDown();
    }

    // Makes "target.txt" of `kind` in `folder` holding `old`; false when this system or user
    // cannot make it.
    bool MakeTarget(const fs::path& folder, Kind kind, const std::string& old) {
        const fs::path target = folder / "target.txt";
        const auto write = [](const fs::path& path, const std::string& bytes) {
            std::ofstream(path, std::ios::binary) << bytes;
        };
        switch (kind) {
            case Kind::regular:
                write(target, old);
                return true;
            case Kind::read_only:
                write(target, old);
                fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
                return true;
            case Kind::symbolic_link:
                write(folder / "real.txt", old);
                fs::create_symlink("real.txt", target);
                return true;
            case Kind::dangling_link:
                fs::create_symlink("absent.txt", target);
                return true;
            case Kind::fifo:
                if (mkfifo(target.c_str(), 0640) != 0) return false;
                // Held open for reading and writing, so that a writer finds a reader and what
                // it writes stays in the pipe to be looked at.
                fifo_reader_ = open(target.c_str(), O_RDWR | O_NONBLOCK);
                return fifo_reader_ >= 0;
            case Kind::character_device:
                // The numbers of the null device, made in the test's own folder.
                return mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
            case Kind::hard_link:
                write(folder / "real.txt", old);
                fs::create_hard_link(folder / "real.txt", target);
                return true;
            case Kind::other_owner:
                if (geteuid() != 0) return false;
                write(target, old);
                return chown(target.c_str(), kNobody, kNobody) == 0 &&
                       chmod(target.c_str(), 0640) == 0;
        }
        return false;
    }

    // What went through the FIFO since it was made.
    std::string DrainFifo() {
        std::string bytes;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fifo_reader_, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
        return bytes;
    }

    // The folder as it must be after `kind` received `bytes`, from the folder before.
    static Snapshot Received(Snapshot expected, Kind kind, const std::string& bytes) {
        switch (kind) {
            case Kind::regular:
            case Kind::read_only:
            case Kind::other_owner:
                expected["target.txt"].contents = bytes;
                break;
            case Kind::symbolic_link:
                expected["real.txt"].contents = bytes;
                break;
            case Kind::dangling_link:
                expected["absent.txt"] = {NewFileMode(), geteuid(), getegid(), bytes, {}, 0};
                break;
            case Kind::hard_link:  // the other name keeps the old contents
                expected["target.txt"].contents = bytes;
                break;
            case Kind::fifo:
            case Kind::character_device:
                break;
        }
        return expected;
    }

    int fifo_reader_ = -1;
};

bool WrittenStraightThrough(Kind kind) {
    return kind == Kind::fifo || kind == Kind::character_device;
}

bool StepTaken(Kind kind, const std::optional<WriteFault>& fault) {
    if (!fault) return false;
    if (!WrittenStraightThrough(kind)) return true;
    return fault->step == WriteStep::write || fault->step == WriteStep::close;
}

// Every target as FILE (written over) and as --output, with every step of the save failing in
// turn and with none: the exit code, the message, and the folder afterwards down to each file's
// bytes, kind, permissions and owner.
TEST_F(FailingDisk, EveryTargetUnderEveryFailingStep) {
    std::vector<StepCase> steps = EveryStep();
    steps.insert(steps.begin(), {"no failure", std::nullopt});
    for (const bool in_place : {true, false}) {
        for (const TargetCase& t : kTargets) {
            for (const StepCase& step : steps) {
                SCOPED_TRACE(std::string(in_place ? "in place, " : "--output, ") + t.name + ", " +
                             step.name);
                const fs::path folder = dir_ / "case";
                fs::remove_all(folder);
                fs::create_directory(folder);
                if (fifo_reader_ >= 0) close(fifo_reader_);
                fifo_reader_ = -1;
                if (!MakeTarget(folder, t.kind, in_place ? kHostFile : kOlderResponse)) {
                    std::cout << "skipped (cannot be made here): " << t.name << "\n";
                    break;
                }
                const std::string target = (folder / "target.txt").string();
                const std::string input = in_place ? target : (folder / "drawing.txt").string();
                if (!in_place) std::ofstream(input, std::ios::binary) << kHostFile;
                const Snapshot before = Snap(folder);

                std::vector<std::string> args = {"--quiet", "--min", "0.1", "--max", "1"};
                if (!in_place) args.insert(args.end(), {"--output", target});
                args.push_back(input);
                std::optional<ScopedWriteFault> fault;
                if (step.fault) fault.emplace(*step.fault);
                const Gapfill run = RunCommand(args);

                const bool unreadable =
                    in_place && (t.kind == Kind::dangling_link || WrittenStraightThrough(t.kind));
                const bool fails = unreadable || StepTaken(t.kind, step.fault);
                EXPECT_EQ(platform::WriteFaultHits(),
                          !unreadable && StepTaken(t.kind, step.fault) ? 1 : 0);
                const std::string through = t.kind == Kind::fifo ? DrainFifo() : "";
                if (unreadable) {
                    EXPECT_EQ(run.code, kExitFile);
                    EXPECT_TRUE(run.err.starts_with("gapfill: cannot read " + target + ": "))
                        << run.err;
                    EXPECT_EQ(Snap(folder), before);
                } else if (fails) {
                    EXPECT_EQ(run.code, kExitFile);
                    EXPECT_TRUE(run.err.starts_with("gapfill: cannot write " + target + ": "))
                        << run.err;
                    EXPECT_TRUE(run.err.ends_with(WrittenStraightThrough(t.kind)
                                                      ? "; no file was replaced\n"
                                                      : "; nothing was changed\n"))
                        << run.err;
                    EXPECT_EQ(Snap(folder), before);
                    if (t.kind == Kind::fifo) {
                        EXPECT_EQ(through,
                                  kResponse.substr(0, step.fault->step == WriteStep::close
                                                          ? kResponse.size()
                                                          : step.fault->bytes_before_failure));
                    }
                } else {
                    EXPECT_EQ(run.code, kExitWritten) << run.err;
                    EXPECT_EQ(run.err, "");
                    EXPECT_EQ(Snap(folder), Received(before, t.kind, kResponse));
                    if (t.kind == Kind::fifo) {
                        EXPECT_EQ(through, kResponse);
                    }
                }
            }
        }
    }
}

TEST_F(FailingDisk, GapfillExitsWithFourAndNamesThePathAndTheReason) {
    for (const StepCase& c : EveryStep()) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("JWC_TEMP.TXT", kHostFile);
        const ScopedWriteFault fault(*c.fault);
        const Gapfill run = RunCommand({"--quiet", "--min", "0.1", "--max", "1", file});
        EXPECT_EQ(run.code, kExitFile);
        EXPECT_EQ(platform::WriteFaultHits(), 1);
        EXPECT_TRUE(run.err.starts_with("gapfill: cannot write " + file + ": ")) << run.err;
        EXPECT_TRUE(run.err.ends_with("; nothing was changed\n")) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(Contents(file), kHostFile);
        EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
    }
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    ASSERT_EQ(RunCommand({"--quiet", "--min", "0.1", "--max", "1", file}).code, kExitWritten);
    EXPECT_EQ(Contents(file), kResponse);
}

TEST_F(FailingDisk, GapfillWithOutputLeavesItsInputAndTheOlderOutputAlone) {
    const std::string input = Write("drawing.txt", kHostFile);
    const std::string output = Write("response.txt", kOlderResponse);
    for (const StepCase& c : EveryStep()) {
        SCOPED_TRACE(c.name);
        const ScopedWriteFault fault(*c.fault);
        const Gapfill run =
            RunCommand({"--quiet", "--min", "0.1", "--max", "1", "--output", output, input});
        EXPECT_EQ(run.code, kExitFile);
        EXPECT_EQ(Contents(input), kHostFile);
        EXPECT_EQ(Contents(output), kOlderResponse);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"drawing.txt", "response.txt"}));
    }
}

// The host's protocol: after a failed save of the exchange file no file of that name is left,
// so that the host never takes the selection it wrote for the answer.
TEST_F(FailingDisk, HostSaveLeavesTheCompleteResponseOrNoFile) {
    for (const StepCase& c : EveryStep()) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("JWC_TEMP.TXT", kHostFile);
        TJGdata jg;
        jg.OpenTempFile(file);
        jg.S_Init();
        jg.SendMem("bz");
        jg.S_Line(10, 0, 10.5, 0);
        const ScopedWriteFault fault(*c.fault);
        std::string error;
        EXPECT_FALSE(jg.SaveTempFile(file, &error));
        EXPECT_EQ(platform::WriteFaultHits(), 1);
        EXPECT_TRUE(error.ends_with("; the old file was removed")) << error;
        EXPECT_TRUE(Entries().empty()) << "left behind: " << Entries().front();
    }
    TJGdata jg;
    jg.SendMem("bz");
    ASSERT_TRUE(jg.SaveTempFile(PathOf("JWC_TEMP.TXT")));
    EXPECT_EQ(Contents(PathOf("JWC_TEMP.TXT")), "bz\r\n");
}

TEST_F(FailingDisk, GapfillWhosePictureCannotBeWrittenWritesNothing) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    WriteFault pictureFails = At(WriteStep::write, 20);
    pictureFails.target_ending = ".svg";
    const ScopedWriteFault fault(pictureFails);
    const Gapfill run =
        RunCommand({"--quiet", "--min", "0.1", "--max", "1", "--svg", PathOf("gaps.svg"), file});
    EXPECT_EQ(run.code, kExitFile);
    EXPECT_TRUE(run.err.starts_with("gapfill: cannot write " + PathOf("gaps.svg"))) << run.err;
    EXPECT_EQ(Contents(file), kHostFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// The picture is renamed into place before the response; when the response then cannot be,
// the older picture comes back.
TEST_F(FailingDisk, ResponseThatCannotReplaceItsFileBringsTheOlderPictureBack) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    const std::string picture = Write("gaps.svg", "an older picture");
    WriteFault responseFails = At(WriteStep::rename);
    responseFails.target_ending = ".TXT";
    const ScopedWriteFault fault(responseFails);
    const Gapfill run =
        RunCommand({"--quiet", "--min", "0.1", "--max", "1", "--svg", picture, file});
    EXPECT_EQ(run.code, kExitFile);
    EXPECT_TRUE(run.err.starts_with("gapfill: cannot write " + file)) << run.err;
    EXPECT_EQ(Contents(file), kHostFile);
    EXPECT_EQ(Contents(picture), "an older picture");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"JWC_TEMP.TXT", "gaps.svg"}));

    fs::remove(picture);
    EXPECT_EQ(RunCommand({"--quiet", "--min", "0.1", "--max", "1", "--svg", picture, file}).code,
              kExitFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

TEST_F(FailingDisk, GapfillIntoAFolderThatDoesNotExist) {
    const std::string input = Write("drawing.txt", kHostFile);
    const std::string output = PathOf("missing/response.txt");
    const Gapfill run =
        RunCommand({"--quiet", "--min", "0.1", "--max", "1", "--output", output, input});
    EXPECT_EQ(run.code, kExitFile);
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
    EXPECT_EQ(Entries(), std::vector<std::string>{"drawing.txt"});

    TJGdata jg;
    EXPECT_FALSE(jg.SaveTempFile(output));
    EXPECT_EQ(Entries(), std::vector<std::string>{"drawing.txt"});
}

// A read-only exchange file in a writable folder is replaced whole by the host's save: the host
// asked for the answer there, and the rename that replaces it needs only the folder's
// permission.
TEST_F(FailingDisk, ReadOnlyExchangeFileIsReplacedByTheHostsSave) {
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    AsUnprivilegedUser([&] {
        TJGdata jg;
        jg.SendMem("bz");
        return jg.SaveTempFile(file) && Contents(file) == "bz\r\n";
    });
    EXPECT_EQ(Contents(file), "bz\r\n");
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

// gapfill replaces no file its user may not write, though the folder would allow it: a
// read-only FILE, a file of another user, a read-only --output or picture. Nothing is read or
// changed.
TEST_F(FailingDisk, GapfillRefusesATargetItsUserMayNotWrite) {
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    const std::string locked = Write("locked.txt", kOlderResponse);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const std::string input = Write("drawing.txt", kHostFile);
    const std::string output = PathOf("response.txt");
    struct Case {
        std::vector<std::string> args;
        std::string refused;
    };
    const std::vector<Case> cases = {
        {{file}, file},
        {{"--output", locked, input}, locked},
        {{"--svg", locked, "--output", output, input}, locked},
    };
    AsUnprivilegedUser([&] {
        bool all = true;
        for (const Case& c : cases) {
            const Gapfill run = RunCommand(c.args);
            all = all && run.code == kExitFile &&
                  run.err == "gapfill: " + c.refused + " is read-only; nothing was changed\n";
        }
        return all;
    });
    EXPECT_EQ(Contents(file), kHostFile);
    EXPECT_EQ(Contents(locked), kOlderResponse);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"JWC_TEMP.TXT", "drawing.txt", "locked.txt"}));
}

// In a read-only folder neither a temporary file nor a removal is possible: the host's file
// stays whole, and the command says why it could not answer.
TEST_F(FailingDisk, ReadOnlyFolderKeepsTheHostsFileWhole) {
    const std::string file = Write("JWC_TEMP.TXT", kHostFile);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_write);
    std::filesystem::permissions(
        dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    AsUnprivilegedUser([&] {
        const Gapfill run = RunCommand({"--quiet", "--min", "0.1", "--max", "1", file});
        if (run.code != kExitFile) return false;
        if (run.err.find("Permission denied") == std::string::npos) return false;
        return Contents(file) == kHostFile;
    });
    EXPECT_EQ(Contents(file), kHostFile);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
}

}  // namespace
}  // namespace g513::testing
