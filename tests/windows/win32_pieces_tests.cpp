// Unit tests of the Windows host's Qt-free pieces, cross-compiled with mingw-w64 and run
// under wine (or on Windows): command-line conversion, the `reg` argument lists and their
// quoting, the theme value, and a real register / unregister round trip with `reg`.
//
// A small harness of its own: GoogleTest is not built for mingw here.
#include "CommandLine.h"
#include "ProcessSetup.h"
#include "RegCommand.h"
#include "TitleBarTheme.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace tamsora::win32;

namespace {

int failures = 0;
int checks = 0;
const char* currentTest = "";

void check(bool ok, const char* what, int line)
{
    ++checks;
    if (!ok) {
        ++failures;
        std::printf("FAILED %s (line %d): %s\n", currentTest, line, what);
    }
}
#define CHECK(cond) check((cond), #cond, __LINE__)

struct TestCase {
    const char* name;
    std::function<void()> body;
};

std::vector<TestCase>& registry()
{
    static std::vector<TestCase> tests;
    return tests;
}

struct Register {
    Register(const char* name, std::function<void()> body) { registry().push_back({name, std::move(body)}); }
};
#define TEST_CASE(name)                           \
    static void name();                           \
    static Register register_##name(#name, name); \
    static void name()

std::string utf8(const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); }

// What the system's splitting makes of a command line, program included.
std::vector<std::wstring> split(const std::wstring& line)
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out;
    for (int i = 0; argv && i < count; ++i)
        out.emplace_back(argv[i]);
    if (argv)
        LocalFree(argv);
    return out;
}

// The value under the Run key, or none.
bool readRunValue(const std::wstring& name, std::wstring& value)
{
    wchar_t data[2048] = {};
    DWORD size = sizeof data;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                        name.c_str(), RRF_RT_REG_SZ, nullptr, data, &size);
    if (status != ERROR_SUCCESS)
        return false;
    value = data;
    return true;
}

TEST_CASE(ArgumentsComeAsUtf8WithoutTheProgram)
{
    const std::vector<std::string> args = argumentsFromCommandLine(
        L"\"C:\\Program Files\\Tamsora\\TamsoraWindows.exe\" --config \"C:\\我的 配置\\c.json\" "
        L"\"\" a\\\"b caf\u00e9 \U0001F600");
    CHECK(args.size() == 6);
    if (args.size() == 6) {
        CHECK(args[0] == "--config");
        CHECK(args[1] == utf8(u8"C:\\我的 配置\\c.json"));
        CHECK(args[2].empty());
        CHECK(args[3] == "a\"b");
        CHECK(args[4] == utf8(u8"café"));
        CHECK(args[5] == utf8(u8"😀"));
    }
    // The program alone: no arguments.
    CHECK(argumentsFromCommandLine(L"TamsoraWindows.exe").empty());
    CHECK(argumentsFromCommandLine(nullptr).empty());
}

TEST_CASE(AnArgumentThatDoesNotConvertIsEmpty)
{
    const std::wstring lone(1, static_cast<wchar_t>(0xD800));
    const std::vector<std::string> args = argumentsFromCommandLine((L"prog.exe ok " + lone + L"x after").c_str());
    CHECK(args.size() == 3);
    if (args.size() == 3) {
        CHECK(args[0] == "ok");
        CHECK(args[1].empty());
        CHECK(args[2] == "after");
    }
    CHECK(utf16ToUtf8(L"").empty());
    CHECK(utf16ToUtf8(L"abc") == "abc");
    CHECK(utf8ToUtf16(utf8(u8"中文")) == L"中文");
}

TEST_CASE(RegArgumentListsAreExact)
{
    const std::wstring key = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const std::wstring path = L"C:\\Program Files\\Tamsora\\TamsoraWindows.exe";
    CHECK(regAddArguments(path)
          == (std::vector<std::wstring>{L"add", key, L"/v", L"Tamsora", L"/t", L"REG_SZ", L"/d", L"\"" + path + L"\"",
                                        L"/f"}));
    CHECK(regDeleteArguments() == (std::vector<std::wstring>{L"delete", key, L"/v", L"Tamsora", L"/f"}));
    CHECK(regQueryArguments() == (std::vector<std::wstring>{L"query", key, L"/v", L"Tamsora"}));
}

TEST_CASE(QuotedArgumentsComeBackUnchanged)
{
    CHECK(quoteArgument(L"add") == L"add");
    CHECK(quoteArgument(L"") == L"\"\"");
    CHECK(quoteArgument(L"a b") == L"\"a b\"");
    CHECK(quoteArgument(L"\"C:\\A B\\x.exe\"") == L"\"\\\"C:\\A B\\x.exe\\\"\"");
    const std::vector<std::wstring> arguments = {L"add",
                                                 L"",
                                                 L"a b",
                                                 L"\"C:\\Program Files\\T\\TamsoraWindows.exe\"",
                                                 L"C:\\dir with space\\",
                                                 L"back\\\\slashes\\\"quote",
                                                 L"tab\there",
                                                 L"& calc.exe",
                                                 L"%PATH%",
                                                 L"^|<>",
                                                 L"中文 路径"};
    const std::wstring program = L"C:\\Windows\\System32\\reg.exe";
    const std::vector<std::wstring> back = split(buildCommandLine(program, arguments));
    CHECK(back.size() == arguments.size() + 1);
    if (back.size() == arguments.size() + 1) {
        CHECK(back[0] == program);
        for (size_t i = 0; i < arguments.size(); ++i)
            CHECK(back[i + 1] == arguments[i]);
    }
}

TEST_CASE(RegComesFromSystem32)
{
    const std::wstring reg = systemRegPath();
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    CHECK(reg == std::wstring(folder) + L"\\reg.exe");
    CHECK(!runningProgramPath().empty());
}

TEST_CASE(ThemeValueParsing)
{
    const DWORD zero = 0;
    const DWORD one = 1;
    CHECK(parseThemeValue(REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4) == 0u);
    CHECK(parseThemeValue(REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4) == 1u);
    CHECK(!parseThemeValue(REG_SZ, reinterpret_cast<const BYTE*>(&one), 4));
    CHECK(!parseThemeValue(REG_DWORD, reinterpret_cast<const BYTE*>(&one), 2));
    CHECK(!parseThemeValue(REG_DWORD, nullptr, 4));
    CHECK(titleBarIsDark(0u) == true);
    CHECK(titleBarIsDark(1u) == false);
    CHECK(titleBarIsDark(7u) == false);
    CHECK(!titleBarIsDark(std::nullopt));
}

TEST_CASE(ThemeValueFromTheRegistry)
{
    HKEY key = nullptr;
    CHECK(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                          nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
          == ERROR_SUCCESS);
    if (!key)
        return;
    DWORD previous = 0;
    DWORD size = sizeof previous;
    const bool had =
        RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous), &size)
        == ERROR_SUCCESS;
    const DWORD dark = 0;
    RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dark), sizeof dark);
    CHECK(readAppsUseLightTheme() == 0u);
    RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"0"), 4);
    CHECK(!readAppsUseLightTheme());
    if (had)
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous),
                       sizeof previous);
    else
        RegDeleteValueW(key, L"AppsUseLightTheme");
    RegCloseKey(key);
}

TEST_CASE(RegisterAndUnregisterWithReg)
{
    // A value name of its own, so that a real registration is never touched.
    const std::wstring name = L"TamsoraRunnerTest";
    const std::wstring path = L"C:\\Program Files\\Tamsora Test\\TamsoraWindows.exe";
    unregisterRunValue(name);

    CommandResult added = registerRunValue(path, name);
    CHECK(added.started);
    CHECK(added.exitCode == 0);
    std::wstring value;
    CHECK(readRunValue(name, value));
    CHECK(value == L"\"" + path + L"\"");
    // Twice: overwritten.
    CHECK(registerRunValue(path, name).exitCode == 0);

    CommandResult removed = unregisterRunValue(name);
    CHECK(removed.started);
    CHECK(removed.exitCode == 0);
    CHECK(!readRunValue(name, value));
    // Removing it again: nothing to remove is not a failure.
    CHECK(unregisterRunValue(name).exitCode == 0);
}

TEST_CASE(ACommandThatCannotRunSaysWhy)
{
    const CommandResult result = runCommand(L"C:\\nowhere\\missing.exe", {L"x"});
    CHECK(!result.started);
    CHECK(!result.launchError.empty());
    const CommandResult bad = runReg({L"frobnicate"});
    CHECK(bad.started);
    CHECK(bad.exitCode != 0);
}

TEST_CASE(ComApartmentIsUndoneWithItsScope)
{
    {
        ComApartment com;
        CHECK(com.initialized());
    }
    ComApartment again;
    CHECK(again.initialized());
    CHECK(!debuggerAttached());
}

}  // namespace

int main()
{
    for (const TestCase& t : registry()) {
        currentTest = t.name;
        const int before = failures;
        t.body();
        std::printf("%s %s\n", failures == before ? "ok    " : "FAILED", t.name);
    }
    std::printf("%d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
