#include "RegCommand.h"

#include "CommandLine.h"

#include <windows.h>

#include <cstdio>

namespace tamsora::win32 {

namespace {

// A system error code as text, UTF-8.
std::string errorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    std::string out = utf16ToUtf8(text);
    char number[32];
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(code));
    return out.empty() ? std::string("error ") + number : out + " (" + number + ")";
}

// Console programs write in the OEM code page when their output is a pipe.
std::string oemToUtf8(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0)
        return bytes;
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), length, wide.data(), needed);
    std::string out = utf16ToUtf8(wide);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

struct Handle {
    HANDLE h = nullptr;
    ~Handle()
    {
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

}  // namespace

std::vector<std::wstring> regAddArguments(const std::wstring& programPath, const std::wstring& valueName)
{
    return {L"add", kRunKey, L"/v", valueName, L"/t", L"REG_SZ", L"/d", L"\"" + programPath + L"\"", L"/f"};
}

std::vector<std::wstring> regDeleteArguments(const std::wstring& valueName)
{
    return {L"delete", kRunKey, L"/v", valueName, L"/f"};
}

std::vector<std::wstring> regQueryArguments(const std::wstring& valueName)
{
    return {L"query", kRunKey, L"/v", valueName};
}

std::wstring quoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    // Backslashes are literal unless they precede a quote: double those, and the ones at
    // the end (which precede the closing quote).
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
            quoted += L'"';
        } else {
            quoted.append(backslashes, L'\\');
            quoted += c;
        }
        backslashes = 0;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring buildCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    std::wstring line = quoteArgument(program);
    for (const std::wstring& a : arguments) {
        line += L' ';
        line += quoteArgument(a);
    }
    return line;
}

std::wstring systemRegPath()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(folder, length) + L"\\reg.exe";
}

std::wstring runningProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

CommandResult runCommand(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    CommandResult result;
    if (program.empty()) {
        result.launchError = "program not found";
        return result;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd;
    Handle writeEnd;
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0)) {
        result.launchError = errorText(GetLastError());
        return result;
    }
    // Only the child's end is inherited.
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
    Handle nul;
    nul.h = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                        OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.h;
    startup.hStdOutput = nul.h;
    startup.hStdError = writeEnd.h;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = buildCommandLine(program, arguments);
    // The application name is given, so the system never searches for the program.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
        result.launchError = errorText(GetLastError());
        return result;
    }
    Handle processHandle{process.hProcess};
    Handle threadHandle{process.hThread};
    // Our copy of the write end goes, so that reading ends when the child is done.
    CloseHandle(writeEnd.h);
    writeEnd.h = nullptr;

    std::string error;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd.h, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        if (error.size() < 64 * 1024)
            error.append(buffer, read);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    result.started = true;
    result.exitCode = code;
    result.errorOutput = oemToUtf8(error);
    return result;
}

CommandResult runReg(const std::vector<std::wstring>& arguments)
{
    const std::wstring reg = systemRegPath();
    if (reg.empty()) {
        CommandResult result;
        result.launchError = "System32 folder not found";
        return result;
    }
    return runCommand(reg, arguments);
}

CommandResult registerRunValue(const std::wstring& programPath, const std::wstring& valueName)
{
    return runReg(regAddArguments(programPath, valueName));
}

CommandResult unregisterRunValue(const std::wstring& valueName)
{
    CommandResult removed = runReg(regDeleteArguments(valueName));
    if (!removed.started || removed.exitCode == 0)
        return removed;
    // `reg delete` fails for a value that is not there; that is the state asked for.
    const CommandResult query = runReg(regQueryArguments(valueName));
    if (query.started && query.exitCode == 1) {
        removed.exitCode = 0;
        removed.errorOutput.clear();
    }
    return removed;
}

}  // namespace tamsora::win32
