// tamsora-importcheck, run as a program: one JSON object on standard output with the records
// in the item JSON form, the skip count and the error; exit 0 on success, 1 on a refused file.

#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Starts the built tool as a separate process and judges it by its exit code and its two output
// streams, just as a calling script would. A run is collected into one value, and standard output
// is then parsed as JSON, with key order checked as well as content. The expected counts belong to
// the fixture files, so a change to a fixture needs a change here.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A tool that has not ended after 60 seconds marks the test as failed but does not stop it, so the
// caller still gets whatever was collected. The streams are read separately, which lets a test
// parse one and search the other.
ToolRun runTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(TAMSORA_IMPORTCHECK_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString fixture(const QString& name) { return tamsora::test::sourcePath(u"tests/transfer/fixtures/"_s + name); }

// The ordered JSON type keeps keys as they stand in the text, so comparing this list also pins the
// order in which the tool writes them. The default nlohmann type would sort them and hide a change
// of order.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

}  // namespace

TEST(ImportCheckTool, PrintsEachSourcesRecordsAsJson)
{
    struct Case {
        const char* source;
        const char16_t* file;
        size_t records;
        int skipped;
    };
    const Case cases[] = {
        {"bitwarden", u"bitwarden_export.json", 7, 1},
        {"lastpass", u"lastpass_export.csv", 7, 2},
        {"keepass", u"keepass_export.csv", 6, 2},
        {"onepassword", u"onepassword_export.1pux", 7, 2},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool({QString::fromLatin1(c.source), fixture(QString::fromUtf16(c.file))});
        ASSERT_EQ(run.exitCode, 0) << c.source << ": " << run.err.toStdString();
        const Json out = Json::parse(run.out.toStdString());  // diagnostics stay off standard output
        EXPECT_EQ(keysOf(out), (std::vector<std::string>{"records", "skipped", "error"}));
        EXPECT_TRUE(out["error"].is_null());
        EXPECT_EQ(out["skipped"], c.skipped) << c.source;
        // Fatal on a wrong count, because the lines below index the first record, and indexing
        // past the end of a const array is undefined.
        ASSERT_EQ(out["records"].size(), c.records) << c.source;
        const Json& first = out["records"][0];
        EXPECT_EQ(keysOf(first),
                  (std::vector<std::string>{"id", "vault_id", "name", "sub_name", "item_type", "icon", "is_favorite",
                                            "archived", "remark", "created_at", "updated_at", "fields", "tags"}));
        EXPECT_TRUE(first["id"].is_null());
        ASSERT_FALSE(first["fields"].empty()) << c.source;
        EXPECT_EQ(keysOf(first["fields"][0]),
                  (std::vector<std::string>{"id", "vault_id", "item_id", "field_name", "field_type", "field_value",
                                            "is_encrypted", "sort_order", "created_at", "updated_at"}));
    }
    // Nothing is sealed by the tool: values come out plain.
    const Json lastPass = Json::parse(runTool({u"lastpass"_s, fixture(u"lastpass_export.csv"_s)}).out.toStdString());
    // The password comes out readable although is_encrypted is 1: in parsed records the flag marks
    // a value that is to be sealed, not one that already is.
    EXPECT_EQ(lastPass["records"][0]["fields"][1]["field_value"], "hunter2");
    EXPECT_EQ(lastPass["records"][0]["fields"][1]["is_encrypted"], 1);
    EXPECT_EQ(lastPass["records"][0]["tags"][0]["name"], "Work");
}

TEST(ImportCheckTool, ReportsARefusedFileAndBadArguments)
{
    // A refused file still yields the whole JSON object, with an empty record list and the reason
    // in error. The reason is repeated on standard error.
    const ToolRun refused = runTool({u"bitwarden"_s, fixture(u"bitwarden_encrypted.json"_s)});
    EXPECT_EQ(refused.exitCode, 1);
    const Json out = Json::parse(refused.out.toStdString());
    EXPECT_EQ(out["error"], "该导出文件已加密，请在原程序中导出未加密的 JSON 文件");
    EXPECT_TRUE(out["records"].empty());
    EXPECT_TRUE(refused.err.contains("该导出文件已加密"));

    // A known source with an unreadable file exits with 1, like a refused file. An unknown source
    // or a lacking path is a usage error and exits with 2. The unknown source is paired with a
    // fixture that exists, so the file cannot be the cause.
    EXPECT_EQ(runTool({u"keepass"_s, fixture(u"no_such_file.csv"_s)}).exitCode, 1);
    EXPECT_EQ(runTool({u"dashlane"_s, fixture(u"keepass_export.csv"_s)}).exitCode, 2);
    EXPECT_EQ(runTool({u"keepass"_s}).exitCode, 2);
}
