// SPDX-License-Identifier: MIT
// The files of a Windows run, against real files in a temporary directory: code page 437
// names, the same file under another name, the system's refusals and the directory's lock.
#include "host/windows/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_table.h"
#include "host/windows/failure.h"
#include "support/in_process.h"
#include "support/raised_code.h"
#include "support/test_support.h"

namespace quenlo::test {
namespace {

// A file held open by another handle that shares nothing, as another program would hold it.
class HeldFile {
  public:
    explicit HeldFile(const std::wstring& name)
        : handle_(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    ~HeldFile() {
        if (held()) ::CloseHandle(handle_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

class WindowsFiles : public ::testing::Test {
  protected:
    // The code an opening raises, 0 when it opened (and the file is closed again).
    ErrorCode openCode(std::string_view name, FileMode mode) {
        const ErrorCode code = raisedCode([&] { files.open(1, name, mode); });
        files.closeAll();
        return code;
    }
    std::optional<QuenloError> openFailure(std::string_view name, FileMode mode) {
        auto failure = raisedFailure([&] { files.open(1, name, mode); });
        files.closeAll();
        return failure;
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
    WindowsFileSystem fileSystem;
    FileTable files{fileSystem};
};

TEST_F(WindowsFiles, ACodePage437NameReachesTheFileOfItsCharacters) {
    const std::filesystem::path muell = std::filesystem::path(dir.path()) / L"BBS" / L"M\u00dcLL";
    std::filesystem::create_directories(muell);
    std::ofstream(muell / L"DIR.LST", std::ios::binary) << "list";
    // Relative, and absolute with the directory's own drive.
    files.open(1, "BBS\\M\x9aLL\\DIR.LST", FileMode::Input);
    EXPECT_EQ(files.readLine(1), "list");
    files.closeAll();
    files.open(1, dir.path() + "\\BBS\\M\x9aLL\\DIR.LST", FileMode::Input);
    EXPECT_EQ(files.readLine(1), "list");
    files.closeAll();
    // Names are found whatever their case, the letters outside ASCII too: ü for Ü.
    EXPECT_EQ(openCode("bbs\\m\x81ll\\dir.lst", FileMode::Input), 0);
    // A data file gets its name in the same characters.
    files.open(3, "BBS\\M\x9aLL\\\x81\xe1\xb0.dat", FileMode::Output);
    files.writeLine(3, "x");
    files.closeAll();
    EXPECT_TRUE(std::filesystem::exists(muell / L"\u00fc\u00df\u2591.dat"));
}

TEST_F(WindowsFiles, OneFileUnderTwoNamesHasOneIdentity) {
    writeFile(dir / "list.dat", "the list\r\n");
    std::filesystem::create_hard_link(dir / "list.dat", dir / "hard.dat");
    writeFile(dir / "other.dat", "another\r\n");
    const auto identityOf = [&](const std::string& name) {
        const OpenResult opened = fileSystem.openForReading({false, {name}, 0, false});
        EXPECT_EQ(opened.status.failure, HostFailure::None) << name;
        const FileId id = fileSystem.identity(opened.handle);
        fileSystem.close(opened.handle);
        return id;
    };
    const FileId list = identityOf("list.dat");
    EXPECT_NE(list, FileId{});
    EXPECT_EQ(identityOf("LIST.DAT"), list);
    EXPECT_EQ(identityOf("hard.dat"), list);
    EXPECT_NE(identityOf("other.dat"), list);
    // The open list met again as a data file: 55, the list as it was.
    files.open(1, "list.dat", FileMode::Random);
    EXPECT_EQ(raisedCode([&] { files.open(3, "HARD.DAT", FileMode::Output); }), 55);
    EXPECT_EQ(raisedCode([&] { files.open(3, dir.path() + "\\List.Dat", FileMode::Output); }), 55);
    files.closeAll();
    EXPECT_EQ(readFile(dir / "list.dat"), "the list\r\n");
}

TEST_F(WindowsFiles, AFileAnotherProgramHoldsIs70WithTheSystemsReason) {
    writeFile(dir / "held.txt", "x\r\n");
    {
        const HeldFile held(std::filesystem::path(dir / "held.txt").wstring());
        ASSERT_TRUE(held.held());
        for (const FileMode mode : {FileMode::Input, FileMode::Random, FileMode::Output}) {
            const auto failure = openFailure("held.txt", mode);
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->code(), 70);
            EXPECT_EQ(failure->subject(), "'held.txt'");
            EXPECT_EQ(failure->reason(), windowsErrorText(ERROR_SHARING_VIOLATION));
        }
    }
    EXPECT_EQ(readFile(dir / "held.txt"), "x\r\n");
}

TEST_F(WindowsFiles, TheSystemsRefusalsRaiseTheirCodes) {
    std::filesystem::create_directory(dir / "sub");
    writeFile(dir / "plain.txt", "x");
    struct Case {
        const char* name;
        ErrorCode reading, writing;
    };
    const Case cases[] = {
        {"missing.txt", 53, 0}, {"nodir\\x.txt", 76, 76}, {"plain.txt\\x.txt", 76, 76},
        {"sub", 75, 75},  // a directory named as a file: access denied
        {"sub\\", 75, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openCode(c.name, FileMode::Input), c.reading);
        EXPECT_EQ(openCode(c.name, FileMode::Output), c.writing);
    }
}

TEST_F(WindowsFiles, AReadOnlyFileIsNotWritten) {
    writeFile(dir / "old.dat", "old\r\n");
    const std::wstring name = std::filesystem::path(dir / "old.dat").wstring();
    ASSERT_NE(::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    const ErrorCode code = raisedCode([&] {
        files.open(3, "old.dat", FileMode::Output);
        files.writeLine(3, "new");
        files.closeAll();
    });
    files.closeAll();
    ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (code == 0) {
        GTEST_SKIP() << "the system let a read-only file be written (Wine running as root does, "
                        "as root may on Linux); the whole runs as another user test the refusal";
    }
    EXPECT_EQ(code, 75);
    EXPECT_EQ(readFile(dir / "old.dat"), "old\r\n");
    // Read normally.
    EXPECT_EQ(openCode("old.dat", FileMode::Input), 0);
}

TEST_F(WindowsFiles, ADriveThatDoesNotExistIs68) {
    char missing = 0;
    for (char letter = 'Q'; letter <= 'Y' && missing == 0; ++letter) {
        const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
        if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) missing = letter;
    }
    if (missing == 0) GTEST_SKIP() << "every drive letter from Q to Y is taken";
    const std::string drive(1, missing);
    for (const std::string& name : {drive + ":\\BBS\\DIR.LST", drive + ":DIR.LST",
                                    drive + ":\\1.dat", std::string(1, missing + 32) + ":x"}) {
        SCOPED_TRACE(name);
        for (const FileMode mode : {FileMode::Input, FileMode::Random, FileMode::Output}) {
            const auto failure = openFailure(name, mode);
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->code(), 68);
            EXPECT_EQ(failure->reason(), windowsErrorText(ERROR_INVALID_DRIVE));
        }
    }
}

TEST_F(WindowsFiles, ADataFileThatIsALinkIs75AndLinkAndTargetStay) {
    writeFile(dir / "target.txt", "target\r\n");
    std::error_code error;
    std::filesystem::create_symlink("target.txt", dir / "4.dat", error);
    if (error) GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    const auto failure = openFailure("4.dat", FileMode::Output);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), 75);
    EXPECT_EQ(failure->reason(), kLinkNotWrittenReason);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "4.dat"));
    EXPECT_EQ(readFile(dir / "target.txt"), "target\r\n");
}

// The configuration's name from the command line is opened by the system's own text: a name
// outside code page 437 opens, though the run has it only as it is shown, also after `--`.
// Only the first name the run opens is the command line's: the same bytes after it, as the
// list's name in the configuration, are the characters they stand for.
TEST_F(WindowsFiles, TheCommandLinesNameIsOpenedByItsOwnTextTheFirstTimeOnly) {
    const std::filesystem::path board = std::filesystem::path(dir.path()) / L"\u0141\u00f3d\u017a";
    std::filesystem::create_directories(board);
    std::ofstream(board / L"q.cfg", std::ios::binary) << "DIR.LST\r\n";
    const std::filesystem::path shownBoard =
        std::filesystem::path(dir.path()) / L"\u25a0\u00f3d\u25a0";
    std::filesystem::create_directories(shownBoard);
    std::ofstream(shownBoard / L"q.cfg", std::ios::binary) << "shown\r\n";
    const std::string shown =
        "\xfe\xa2"
        "d\xfe\\q.cfg";
    for (const char16_t* arguments :
         {u"  \u0141\u00f3d\u017a\\q.cfg", u"-- \u0141\u00f3d\u017a\\q.cfg"}) {
        const CommandLineName argument{std::u16string(arguments)};
        SCOPED_TRACE(argument.text());
        ASSERT_TRUE(argument.text().ends_with(" " + shown));
        WindowsFileSystem fromCommandLine(argument);
        FileTable table(fromCommandLine);
        table.open(1, shown, FileMode::Input);
        EXPECT_EQ(table.readLine(1), "DIR.LST");
        table.closeAll();
        table.open(1, shown, FileMode::Input);
        EXPECT_EQ(table.readLine(1), "shown");
        table.closeAll();
    }
    // The same bytes from anywhere else are the characters they stand for.
    files.open(1, shown, FileMode::Input);
    EXPECT_EQ(files.readLine(1), "shown");
    files.closeAll();
}

// What would reach a device rather than a file is a bad name, before anything is read or
// written: the names of devices with or without a directory or an extension, the device
// namespace, and a long name of anything but a drive's or a share's file. So is what the
// system would not tell alike on Windows and under Wine: a name part too long, a ".." above
// the root. Each says which rule it breaks.
TEST_F(WindowsFiles, BadNamesSayWhichRuleTheyBreakBeforeAnythingIsRead) {
    const std::string deviceName =
        "CON, PRN, AUX, COM1 to COM9, LPT1 to LPT9, CONIN$ and CONOUT$ name devices on Windows, "
        "with any directory or extension";
    const std::string deviceNamespace =
        "a name that begins with \\\\.\\ reaches a device, not a file";
    const std::string longNameOfADevice =
        "this \\\\?\\ name reaches a device, not a file of a drive (\\\\?\\C:\\...) or a share "
        "(\\\\?\\UNC\\...)";
    std::string aboveTheRoot;
    for (int i = 0; i < 64; ++i) aboveTheRoot += "..\\";
    struct Case {
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {"CON", deviceName},
        {"con", deviceName},
        {"aux.cfg", deviceName},
        {"C:\\BBS\\AUX.LST", deviceName},
        {"com1", deviceName},
        {"LPT9.LST", deviceName},
        {"PRN .x", deviceName},
        {"CONIN$", deviceName},
        {"\\\\server\\share\\CON", deviceName},
        // "C:" is no name part, as everywhere.
        {"\\\\.\\C:", "':' stands only after a drive letter at the start of a name"},
        {"\\\\.\\DIR.LST", deviceNamespace},
        {"//./x", deviceNamespace},
        {"\\\\?\\CON", longNameOfADevice},
        {"\\\\?\\Z:", longNameOfADevice},
        {std::string(300, 'L'), windowsErrorText(ERROR_FILENAME_EXCED_RANGE) +
                                    " (a name part has at most 255 characters)"},
        {aboveTheRoot + "DIR.LST", "'..' climbs above the root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const FileMode mode : {FileMode::Input, FileMode::Random, FileMode::Output}) {
            const auto failure = openFailure(c.name, mode);
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->code(), 64);
            EXPECT_EQ(failure->subject(), "'" + c.name + "'");
            EXPECT_EQ(failure->reason(), c.reason);
        }
    }
    // NUL is the empty device, no list at all: read as empty.
    files.open(1, "NUL", FileMode::Random);
    std::string record(96, 'x');
    EXPECT_EQ(files.readBlock(1, 1, record), 0u);
    files.closeAll();
}

// A long name goes to the system as it stands; a network name is the system's to resolve,
// and a server that is not there is a path not found.
TEST_F(WindowsFiles, LongAndNetworkNamesAreTheSystems) {
    writeFile(dir / "list.txt", "long\r\n");
    // Nothing resolved in a long name: back-slashes only.
    const std::string full = std::filesystem::absolute(dir / "list.txt").make_preferred().string();
    files.open(1, "\\\\?\\" + full, FileMode::Input);
    EXPECT_EQ(files.readLine(1), "long");
    files.closeAll();
    EXPECT_EQ(openCode("\\\\?\\" + full + "x", FileMode::Input), 53);
    files.open(3, "\\\\?\\" + full + ".dat", FileMode::Output);
    files.writeLine(3, "x");
    files.closeAll();
    EXPECT_EQ(readFile(dir / "list.txt.dat"), "x\r\n");
    for (const char* name :
         {"\\\\quenlo-no-server\\share\\DIR.LST", "//quenlo-no-server/share/x"}) {
        EXPECT_EQ(openCode(name, FileMode::Input), 76) << name;
    }
}

TEST_F(WindowsFiles, TheDirectorysLockKeepsASecondRunOutAndNothingElse) {
    files.lockWorkingDirectory();
    files.lockWorkingDirectory();  // asked again, it keeps the lock it has
    {
        WindowsFileSystem secondRun;
        FileTable second(secondRun);
        const auto failure = raisedFailure([&] { second.lockWorkingDirectory(); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), 70);
        EXPECT_EQ(failure->reason(), kDirectoryHeldReason);
    }
    // Listing the directory, creating, writing and reading files in it stay open to everyone.
    writeFile(dir / "1.dat", "one\r\n");
    EXPECT_EQ(readFile(dir / "1.dat"), "one\r\n");
    files.open(3, "2.dat", FileMode::Output);
    files.writeLine(3, "two");
    files.closeAll();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1.dat", "2.dat"}));  // no file for the lock
}

TEST_F(WindowsFiles, TheLockGoesWithTheRun) {
    {
        WindowsFileSystem firstRun;
        ASSERT_EQ(firstRun.lockWorkingDirectory().failure, HostFailure::None);
    }
    EXPECT_EQ(fileSystem.lockWorkingDirectory().failure, HostFailure::None);
}

}  // namespace
}  // namespace quenlo::test
