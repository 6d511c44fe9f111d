#include "CommandLine.h"

#include <windows.h>

#include <shellapi.h>

namespace tamsora::win32 {

std::string utf16ToUtf8(std::wstring_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string out(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), needed, nullptr, nullptr)
        != needed)
        return {};
    return out;
}

std::wstring utf8ToUtf16(std::string_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return {};
    std::wstring out(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(), needed) != needed)
        return {};
    return out;
}

std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine)
{
    std::vector<std::string> arguments;
    if (!commandLine)
        return arguments;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf16ToUtf8(argv[i] ? std::wstring_view(argv[i]) : std::wstring_view()));
    LocalFree(argv);
    return arguments;
}

std::vector<std::string> commandLineArguments() { return argumentsFromCommandLine(GetCommandLineW()); }

}  // namespace tamsora::win32
