#pragma once
// Starting the program at logon through the value "Tamsora" under the current user's Run key,
// written and removed only with the system's `reg` command (Qt-free; Win32). `reg` is started
// from its absolute path in the System32 folder with an argument list, never through a
// shell, so no part of the program path can become a command.

#include <string>
#include <vector>

namespace tamsora::win32 {

inline constexpr wchar_t kRunKey[] = L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValueName[] = L"Tamsora";

// "add", the key, "/v", name, "/t", "REG_SZ", "/d", the path in double quotes, "/f".
std::vector<std::wstring> regAddArguments(const std::wstring& programPath,
                                          const std::wstring& valueName = kRunValueName);
// "delete", the key, "/v", name, "/f".
std::vector<std::wstring> regDeleteArguments(const std::wstring& valueName = kRunValueName);
// "query", the key, "/v", name (exit code 0 when the value exists).
std::vector<std::wstring> regQueryArguments(const std::wstring& valueName = kRunValueName);

// One argument quoted so that the system's command-line splitting gives it back unchanged.
std::wstring quoteArgument(const std::wstring& argument);
// The program and its arguments as one command line.
std::wstring buildCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

// The System32 folder's reg.exe; empty when the folder cannot be found.
std::wstring systemRegPath();
// The full path of the running program file.
std::wstring runningProgramPath();

struct CommandResult {
    bool started = false;  // false: the command could not be run at all
    unsigned long exitCode = 0;
    std::string errorOutput;  // what it wrote to standard error, UTF-8
    std::string launchError;  // why it could not be run, UTF-8
};

// Runs `program` with `arguments` without a window and waits for it to end.
CommandResult runCommand(const std::wstring& program, const std::vector<std::wstring>& arguments);
CommandResult runReg(const std::vector<std::wstring>& arguments);

// Registers `programPath` to start at logon (overwriting an earlier value).
CommandResult registerRunValue(const std::wstring& programPath, const std::wstring& valueName = kRunValueName);
// Removes the value. A value that is not there counts as removed (exit code 0).
CommandResult unregisterRunValue(const std::wstring& valueName = kRunValueName);

}  // namespace tamsora::win32
